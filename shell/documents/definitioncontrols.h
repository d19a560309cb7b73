#pragma once

#include "shell/documents/documentkind.h"
#include "shell/documents/hostedcontrol.h"

#include <functional>

namespace TessaryCDCon {
class DefinitionControl;
class IndexDefinition;
class SequenceDefinition;
class SynonymDefinition;
class ViewDefinition;
}  // namespace TessaryCDCon

namespace Moravel {

// A view, index, sequence or synonym definition control in a document
// window. The control keeps its pop-up menu (the window adds none), asks
// nothing before the window closes and takes no suggestions; the window's
// members that hand it names report their unexpected errors under the
// window's error source.
class DefinitionHostedControl : public HostedControl {
    Q_OBJECT

public:
    QWidget* widget() const override;
    // The name box.
    QWidget* firstBox() const override;
    TessaryCDCon::DefinitionControl* definitionControl() const;

    void setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo) override;
    void setConnection(std::shared_ptr<TessaryDBL::Connection> connection) override;
    std::shared_ptr<TessaryDBL::Connection> connection() const override;
    void setStoredFileContent(Content) override {}
    Content storedFileContent() override { return nullptr; }
    void setAppVersion(std::int32_t version) override;
    void setCallingWindow(QWidget* window) override;
    void execute() override;
    void queryUnload(int&, int) override {}
    void cleanUpTables() override {}
    void setAutoSuppose(SessionSuggestions*) override {}
    void setKeyWordList(const QString&) override {}
    void clearUnsavedMark() override {}

protected:
    DefinitionHostedControl(TessaryCDCon::DefinitionControl* control, DocumentKind kind, const char* name);

    // Runs a window member on the control.
    void member(const char* procedure, const std::function<void()>& body) const;

private:
    QPointer<TessaryCDCon::DefinitionControl> control_;
    const char* errorSource_;
};

// The View Definition window's control. Its content is the view draft the
// control keeps; set with none, the control starts a new one.
class ViewDefinitionControl : public DefinitionHostedControl {
    Q_OBJECT

public:
    static constexpr DocumentKind kind = DocumentKind::ViewDefinition;

    ViewDefinitionControl();
    TessaryCDCon::ViewDefinition* viewDefinition() const;

    void setStoredFileContent(Content content) override;
    Content storedFileContent() override;

    // --- the window's own members ---
    // Shows the existing view read-only.
    void loadViewDefinition(const QString& name, const QString& owner);
    // A new view over all columns of the table.
    void loadTableDefinition(const QString& owner, const QString& table);
    // A new view over the first SELECT of the stored object.
    void loadQueryDefByStoredObject(Content& content);
};

// The Index Definition window's control.
class IndexDefinitionControl : public DefinitionHostedControl {
    Q_OBJECT

public:
    static constexpr DocumentKind kind = DocumentKind::IndexDefinition;

    IndexDefinitionControl();
    TessaryCDCon::IndexDefinition* indexDefinition() const;

    // --- the window's own members ---
    // Lists the table's columns for a new index on it.
    void loadColumnDefinition(const QString& owner, const QString& table);
    // Shows the index of that table read-only.
    void loadIndexDefinition(const QString& name, const QString& owner, const QString& table);
};

// The Sequence Definition window's control.
class SequenceDefinitionControl : public DefinitionHostedControl {
    Q_OBJECT

public:
    static constexpr DocumentKind kind = DocumentKind::SequenceDefinition;

    SequenceDefinitionControl();
    TessaryCDCon::SequenceDefinition* sequenceDefinition() const;

    // --- the window's own member ---
    // Two empty texts: a new sequence; else shows that sequence read-only.
    void loadSequenceDefinition(const QString& name, const QString& owner);
};

// The Synonym Definition window's control.
class SynonymDefinitionControl : public DefinitionHostedControl {
    Q_OBJECT

public:
    static constexpr DocumentKind kind = DocumentKind::SynonymDefinition;

    SynonymDefinitionControl();
    TessaryCDCon::SynonymDefinition* synonymDefinition() const;

    // --- the window's own members ---
    // The table of a new synonym.
    void spaghetti(const QString& tablename, const QString& owner);
    // Shows the synonym read-only.
    void loadSynonymDefinition(const QString& name, const QString& owner);
    // Takes `tablename` as the target, or with an empty text the table
    // being dropped.
    void dragDropActions(const QString& tablename);
};

}  // namespace Moravel

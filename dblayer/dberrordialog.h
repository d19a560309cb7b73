#pragma once

#include "dblayer/protocolwindow.h"

#include <QDialog>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace TessaryDBL {

class Connection;

// The error detail pane: the statement of the connection's last error with
// the erroneous token selected, and its native error, text, position, time,
// return code and SQL state.
class DBError : public QWidget {
    Q_OBJECT
public:
    explicit DBError(QWidget* parent = nullptr);

    void setConnection(Connection* connection) { connection_ = connection; }
    void refreshContext();

    PlatformSqlEditor::TessaryDSQLInput* statementField() const { return txtStatement_; }

signals:
    void UnloadRequest();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void resizeControls();
    QPlainTextEdit* addField(const char* name, const char* labelName, const QString& caption, int top);

    Connection* connection_ = nullptr;
    QTimer* tmrUnload_;
    PlatformSqlEditor::TessaryDSQLInput* txtStatement_;
    QList<QPlainTextEdit*> fields_;
    QList<QLabel*> labels_;
};

// The "Database Error" dialog around one DBError pane.
class frmShowDBError : public QDialog {
    Q_OBJECT
public:
    explicit frmShowDBError(QWidget* parent = nullptr);

    void setConnection(Connection* connection);
    DBError* pane() const { return ctlDBError_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ResizeControls();

    DBError* ctlDBError_;
    QPushButton* cmdOk_;
};

}  // namespace TessaryDBL

/*
 * Shows a real LoginDialog, types into it with simulated keys and reads back its values, its focus
 * and the geometry of its parts. The fields are found by object name through field(), so those
 * names are a contract between the dialog and these tests. Focus and sizes are read only after the
 * window is up, which is why each test shows the dialog and waits first. The font test changes the
 * application-wide font, and ScopedFont puts it back.
 */
#include "platform/gantrix/logindialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

using Gantrix::LoginDialog;

namespace {

// Gives null when no line edit in the dialog, at any depth, has this name.
QLineEdit* field(const LoginDialog& dialog, const char* name) { return dialog.findChild<QLineEdit*>(name); }

// The application font for the lifetime of this object.
class ScopedFont {
public:
    explicit ScopedFont(const QFont& font) : previous_(QApplication::font()) { QApplication::setFont(font); }
    ~ScopedFont() { QApplication::setFont(previous_); }

private:
    // Copied before the constructor's body sets the new font, so the destructor can restore it
    // even when an ASSERT leaves the test early.
    QFont previous_;
};

}  // namespace

TEST(LoginDialog, AConnectWithoutParametersTakesServerNodeDatabaseUserAndPassword)
{
    LoginDialog dialog({}, {}, {});
    dialog.show();
    // Qt reports no focus widget until the window is active, so being visible is not enough here.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    for (const char* name : {"serverNode", "database", "user", "password"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(field(dialog, name));
        EXPECT_TRUE(field(dialog, name)->isEnabled());
        EXPECT_FALSE(field(dialog, name)->isReadOnly());
    }
    EXPECT_EQ(QApplication::focusWidget(), field(dialog, "serverNode"));
    // The keys go to whichever widget has the focus, not to a named field, so the Tab order is
    // tested along with the values.
    QTest::keyClicks(QApplication::focusWidget(), "db.example.com:5433");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), "sales");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), "SCOTT");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), "tiger");
    EXPECT_EQ(dialog.serverNode(), "db.example.com:5433");
    EXPECT_EQ(dialog.database(), "sales");
    EXPECT_EQ(dialog.user(), "SCOTT");
    EXPECT_EQ(dialog.password(), "tiger");
    EXPECT_EQ(field(dialog, "password")->echoMode(), QLineEdit::Password);
}

TEST(LoginDialog, TheCaretStartsAtTheFirstValueTheConnectLacks)
{
    struct Case {
        QString serverNode, database, user;
        const char* focus;
    };
    // A server node or a database alone sends the caret on to the user, without a stop at the
    // other one. A known user sends it to the password, even when both of those are empty.
    const Case cases[] = {
        {{}, {}, {}, "serverNode"},
        {"db:5433", {}, {}, "user"},
        {{}, "sales", {}, "user"},
        {{}, {}, "SCOTT", "password"},
        {"db:5433", "sales", "SCOTT", "password"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focus);
        LoginDialog dialog(c.serverNode, c.database, c.user);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        EXPECT_EQ(QApplication::focusWidget(), field(dialog, c.focus));
        EXPECT_EQ(dialog.serverNode(), c.serverNode);
        EXPECT_EQ(dialog.database(), c.database);
        EXPECT_EQ(dialog.user(), c.user);
    }
}

// At small and large fonts every label, field and button is whole inside the
// dialog, and a server node with a port is seen whole.
TEST(LoginDialog, ItsSizeFollowsItsTextsAtTheFontsInForce)
{
    for (const int points : {7, 9, 14, 24}) {
        SCOPED_TRACE(points);
        QFont font = QApplication::font();
        font.setPointSize(points);
        // Stands before the dialog, so the dialog is built with this font and destroyed before the
        // old one returns.
        ScopedFont scoped(font);
        const QString node = "database-server.example.com:54321";
        LoginDialog dialog(node, "sales", "SCOTT");
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

        const QList<QWidget*> parts = dialog.findChildren<QWidget*>();
        int checked = 0;
        for (QWidget* part : parts) {
            if (!qobject_cast<QLabel*>(part) && !qobject_cast<QLineEdit*>(part) && !qobject_cast<QPushButton*>(part))
                continue;
            SCOPED_TRACE(part->objectName().isEmpty() ? std::string(part->metaObject()->className())
                                                      : part->objectName().toStdString());
            // A widget's position is relative to its direct parent, so the corner is mapped to the
            // dialog before the two rectangles are compared.
            const QRect place(part->mapTo(&dialog, QPoint(0, 0)), part->size());
            EXPECT_TRUE(dialog.rect().contains(place)) << place.x() << "," << place.y() << " " << place.width()
                                                       << "x" << place.height();
            EXPECT_GE(part->width(), part->sizeHint().width());
            EXPECT_GE(part->height(), part->sizeHint().height());
            if (auto* label = qobject_cast<QLabel*>(part)) {
                EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(label->text()));
            }
            ++checked;
        }
        EXPECT_EQ(checked, 4 + 4 + 2);  // labels, fields, OK and Cancel: none was missed
        // The line edit keeps two pixels free on each side of its text.
        const QLineEdit* server = field(dialog, "serverNode");
        EXPECT_GE(server->contentsRect().width() - 4, server->fontMetrics().horizontalAdvance(node));
    }
}

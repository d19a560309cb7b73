#pragma once

#include "shell/common.h"
#include "shell/formregistry.h"
#include "shell/session.h"
#include "shell/shellvalues.h"

#include <QFile>

namespace ShellTest {

// The shell's process-wide objects for the length of one test. It begins on
// a fresh settings file with the start values and, unless told otherwise, a
// new session object; at both ends the loaded forms, the session object and
// its connection and the hooks a test installs are given up, so no test
// sees what another left, whatever the order they run in.
// A fixture holds it as its first member, so it outlives the windows.
class ShellScope {
public:
    enum class Session { Created, None };

    explicit ShellScope(Session session = Session::Created)
    {
        giveUp();
        QFile::remove(qEnvironmentVariable("TESSARY_REGISTRY"));
        Moravel::shell().setStartValues();
        if (session == Session::Created)
            Moravel::createGlobalInfo();
    }
    ~ShellScope() { giveUp(); }

    ShellScope(const ShellScope&) = delete;
    ShellScope& operator=(const ShellScope&) = delete;

private:
    static void giveUp()
    {
        Moravel::loadedForms().clear();
        Moravel::shell().sessionConnection.reset();
        Moravel::shell().sessionGlobalInfo.reset();
        Moravel::setProgramEnd(nullptr);
        Moravel::setFirstConnectionGroupReader(nullptr);
    }
};

}  // namespace ShellTest

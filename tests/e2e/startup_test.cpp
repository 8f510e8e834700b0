// The real editor program started offscreen in a temporary suite installation: every way
// start-up ends, the lock between two editors, and what start-up leaves behind.

#include "editorrun.h"
#include "testmongoserver.h"
#include "xalcrypt.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <pwd.h>
#include <unistd.h>

namespace {
const QString kBadParameter = QStringLiteral("Incorrect parameter. Program cannot be started.");
const QString kDatabaseDown = QStringLiteral("XAL database is not responding");

class EditorStartup : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_suite.IsReady()); }
    SuiteInstallation m_suite;
};

TEST_F(EditorStartup, command_line_without_id_or_switch_is_refused) {
    for (const QStringList& args :
         {QStringList{}, QStringList{QStringLiteral("/xalid:")}, QStringList{QStringLiteral("abc")},
          QStringList{QStringLiteral("/mode:recording"), QStringLiteral("/xalid:"),
                      QStringLiteral(" ")}}) {
        const EditorResult r = m_suite.Run(args, m_suite.Environment());
        EXPECT_FALSE(r.timedOut || r.crashed) << args.join(u' ').toStdString();
        EXPECT_NE(r.exitCode, 0);
        EXPECT_EQ(r.messages, QStringList{kBadParameter}) << r.stderrText.toStdString();
    }
}

TEST_F(EditorStartup, unknown_id_is_named_lower_cased_and_its_lock_released) {
    m_suite.InsertEScript(QStringLiteral("Upper"), QStringLiteral("t"));
    const EditorResult r = m_suite.Run({QStringLiteral("/XALID:Upper")}, m_suite.Environment());
    EXPECT_NE(r.exitCode, 0);
    EXPECT_EQ(r.messages, QStringList{QStringLiteral("No e-script with XAL ID 'upper' found.")})
        << r.stderrText.toStdString();
    EXPECT_FALSE(m_suite.LockDocumentExists(QStringLiteral("upper")));

    // Odd and overlong IDs end the same way, without a crash.
    const QString longId = QString(3000, u'x');
    const EditorResult r2 = m_suite.Run(
        {QStringLiteral("/xalid:") + longId + QStringLiteral(" \"q")}, m_suite.Environment());
    EXPECT_FALSE(r2.crashed || r2.timedOut);
    ASSERT_EQ(r2.messages.size(), 1) << r2.stderrText.toStdString();
    EXPECT_TRUE(r2.messages[0].startsWith(QStringLiteral("No e-script with XAL ID 'xxx")));
}

TEST_F(EditorStartup, unreachable_or_missing_database_settings_give_the_database_message) {
    m_suite.WriteAccessFile(QStringLiteral("127.0.0.1:1"));
    const EditorResult r = m_suite.Run({QStringLiteral("/xalid:abc")}, m_suite.Environment());
    EXPECT_FALSE(r.timedOut);
    EXPECT_NE(r.exitCode, 0);
    // The message names its cause: the server that could not be reached.
    ASSERT_EQ(r.messages.size(), 1) << r.stderrText.toStdString();
    EXPECT_TRUE(r.messages[0].startsWith(kDatabaseDown)) << r.stderrText.toStdString();
    EXPECT_TRUE(r.messages[0].contains(QStringLiteral("127.0.0.1:1")))
        << r.stderrText.toStdString();
    EXPECT_LT(r.elapsedMs, 15000);

    m_suite.RemoveAccessFile();
    const EditorResult r2 = m_suite.Run({QStringLiteral("/xalid:abc")}, m_suite.Environment());
    ASSERT_EQ(r2.messages.size(), 1) << r2.stderrText.toStdString();
    EXPECT_TRUE(r2.messages[0].startsWith(kDatabaseDown)) << r2.stderrText.toStdString();
    EXPECT_TRUE(r2.messages[0].contains(QStringLiteral("does not exist")))
        << r2.stderrText.toStdString();
}

TEST_F(EditorStartup, no_password_reaches_the_message_the_trace_or_standard_error) {
    // A password in the server text and one in the access file's PW, neither of which
    // reaches the server: the editor says why, with both kept out of sight.
    QByteArray pw;
    ASSERT_TRUE(EncryptStringW(QStringLiteral("s3cret-pw"), kXalAccessKey, pw));
    const QString access = m_suite.Home() + QStringLiteral("/system/cfg/zvaccess.cfg");
    QFile file(access);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[MongoDB]\nServer = mongodb://ann:hunter2@127.0.0.1:1/"
               "?serverSelectionTimeoutMS=300\nUser = ann\nPW = " +
               pw + "\n");
    file.close();
    QFile::setPermissions(access, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);

    QProcessEnvironment env = m_suite.Environment();
    env.insert(QStringLiteral("XAL_TRACE_LEVEL"), QStringLiteral("9"));
    env.insert(QStringLiteral("XAL_TRACE_STDERR"), QStringLiteral("1"));
    const EditorResult r = m_suite.Run({QStringLiteral("/xalid:abc")}, env);
    ASSERT_EQ(r.messages.size(), 1) << r.stderrText.toStdString();
    EXPECT_TRUE(r.messages[0].startsWith(kDatabaseDown)) << r.stderrText.toStdString();
    EXPECT_TRUE(r.messages[0].contains(QStringLiteral("mongodb://ann:*****@127.0.0.1:1")))
        << r.stderrText.toStdString();
    EXPECT_TRUE(r.stderrText.contains(QStringLiteral("other users can read it")))
        << r.stderrText.toStdString();
    for (const char* secret : {"hunter2", "s3cret-pw"})
        EXPECT_FALSE(r.stderrText.contains(QLatin1String(secret)))
            << secret << ": " << r.stderrText.toStdString();
    EXPECT_FALSE(r.stderrText.contains(QString::fromLatin1(pw.left(16))));
}

TEST_F(EditorStartup, editor_opens_runs_and_releases_its_lock_on_close) {
    m_suite.InsertEScript(QStringLiteral("abc"), QStringLiteral("My script"));
    QProcessEnvironment env = m_suite.Environment(QStringLiteral("ok"), 300);
    env.remove(QStringLiteral("ZVLG"));
    const EditorResult r =
        m_suite.Run({QStringLiteral("/xalid:ABC"), QStringLiteral("/mode:RECORDING")}, env);
    EXPECT_EQ(r.exitCode, 0) << r.stderrText.toStdString();
    // The undefined language variable is told once; start-up goes on and starts recording,
    // which empties the main script: closing before anything was recorded asks about that.
    ASSERT_EQ(r.messages.size(), 2) << r.stderrText.toStdString();
    EXPECT_EQ(r.messages[0], QStringLiteral("ZVLG is not definied"));
    EXPECT_TRUE(
        r.messages[1].startsWith(QStringLiteral("E-script data in 'My script' has been changed.")))
        << r.stderrText.toStdString();
    EXPECT_FALSE(m_suite.LockDocumentExists(QStringLiteral("abc")));
}

TEST_F(EditorStartup, second_editor_is_told_who_holds_the_lock) {
    m_suite.InsertEScript(QStringLiteral("abc"), QStringLiteral("t"));
    auto first = m_suite.StartHolding(QStringLiteral("abc"));
    ASSERT_TRUE(first);

    const EditorResult r = m_suite.Run({QStringLiteral("/xalid:abc")}, m_suite.Environment());
    EXPECT_NE(r.exitCode, 0);
    const passwd* pw = ::getpwuid(::getuid());
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(
        r.messages,
        QStringList{QStringLiteral("E-script (XAL ID: 'abc') is temporarily locked by user '") +
                    QString::fromLocal8Bit(pw->pw_name) + QStringLiteral("' at station '") +
                    QSysInfo::machineHostName() + QStringLiteral("' and cannot be edited.")})
        << r.stderrText.toStdString();
    // The refused editor must not have released the holder's lock.
    EXPECT_TRUE(m_suite.LockDocumentExists(QStringLiteral("abc")));

    // SIGTERM ends the holder through its normal exit, which releases the lock.
    first->terminate();
    const EditorResult end = Finish(*first, 20000);
    EXPECT_FALSE(end.timedOut || end.crashed);
    EXPECT_FALSE(m_suite.LockDocumentExists(QStringLiteral("abc")));
}

TEST_F(EditorStartup, killed_editors_escript_opens_again_at_once) {
    m_suite.InsertEScript(QStringLiteral("abc"), QStringLiteral("t"));
    auto first = m_suite.StartHolding(QStringLiteral("abc"));
    ASSERT_TRUE(first);
    ::kill(static_cast<pid_t>(first->processId()), SIGKILL);
    first->waitForFinished(10000);
    ASSERT_TRUE(m_suite.LockDocumentExists(QStringLiteral("abc")));

    const EditorResult r =
        m_suite.Run({QStringLiteral("/xalid:abc")}, m_suite.Environment(QStringLiteral("ok"), 200));
    EXPECT_EQ(r.exitCode, 0) << r.stderrText.toStdString();
    EXPECT_TRUE(r.messages.isEmpty()) << r.stderrText.toStdString();
    EXPECT_FALSE(m_suite.LockDocumentExists(QStringLiteral("abc")));
}

TEST(EditorOnMongoDB, opens_locks_and_releases_an_escript_of_a_server) {
    xal::test::TestMongoServer server;
    QString error;
    ASSERT_TRUE(server.Start(&error)) << error.toStdString();
    SuiteInstallation suite(server.ServerText());
    ASSERT_TRUE(suite.IsReady());
    suite.InsertEScript(QStringLiteral("abc"), QStringLiteral("On a server"));

    // The window is up and the server holds the editor's lock.
    auto editor = suite.StartHolding(QStringLiteral("abc"));
    ASSERT_TRUE(editor);
    // The lock is taken before the e-script is read: give the load a moment.
    bool loaded = false;
    for (int attempt = 0; attempt < 100 && !loaded; ++attempt) {
        for (const auto& command : server.ReadLog(QStringLiteral("find"))) {
            if (command.body.GetStr(QStringLiteral("find")) == u"escript")
                loaded = true;
        }
        if (!loaded)
            QThread::msleep(50);
    }
    EXPECT_TRUE(loaded) << "the e-script was read from the server";

    editor->terminate();
    const EditorResult end = Finish(*editor, 20000);
    EXPECT_FALSE(end.timedOut || end.crashed) << end.stderrText.toStdString();
    EXPECT_TRUE(end.messages.isEmpty()) << end.stderrText.toStdString();
    EXPECT_FALSE(suite.LockDocumentExists(QStringLiteral("abc")));
}

TEST_F(EditorStartup, recent_list_holds_each_opened_id_once_latest_first) {
    m_suite.InsertEScript(QStringLiteral("abc"), QStringLiteral("a"));
    m_suite.InsertEScript(QStringLiteral("def"), QStringLiteral("d"));
    const QProcessEnvironment env = m_suite.Environment(QStringLiteral("ok"), 100);
    for (const char* id : {"abc", "def", "abc"}) {
        const EditorResult r = m_suite.Run({QStringLiteral("/xalid:") + QLatin1String(id)}, env);
        ASSERT_EQ(r.exitCode, 0) << r.stderrText.toStdString();
    }
    EXPECT_EQ(m_suite.RecentList(), (QStringList{QStringLiteral("abc"), QStringLiteral("def")}));
}
#ifdef XAL_LRELEASE
TEST_F(EditorStartup, language_file_of_zvlg_translates_the_messages) {
    const QString dir = m_suite.Home() + QStringLiteral("/System/lg/de/res");
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString ts = dir + QStringLiteral("/XALScriptEdit.ts");
    QFile file(ts);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS><TS version="2.1" language="de"><context><name>XALScriptEdit</name>
<message><source>XAL database is not responding</source>
<translation>XAL-Datenbank antwortet nicht</translation></message></context></TS>
)");
    file.close();
    QProcess lrelease;
    lrelease.start(QStringLiteral(XAL_LRELEASE),
                   {QStringLiteral("-silent"), ts, QStringLiteral("-qm"),
                    dir + QStringLiteral("/XALScriptEdit.de")});
    ASSERT_TRUE(lrelease.waitForFinished(30000));
    ASSERT_EQ(lrelease.exitCode(), 0);

    m_suite.RemoveAccessFile();
    QProcessEnvironment env = m_suite.Environment();
    env.insert(QStringLiteral("ZVLG"), QStringLiteral("de"));
    const EditorResult r = m_suite.Run({QStringLiteral("/xalid:abc")}, env);
    ASSERT_EQ(r.messages.size(), 1) << r.stderrText.toStdString();
    EXPECT_TRUE(r.messages[0].startsWith(QStringLiteral("XAL-Datenbank antwortet nicht")))
        << r.stderrText.toStdString();

    // A language without a file keeps the built-in texts, without a message of its own.
    env.insert(QStringLiteral("ZVLG"), QStringLiteral("fr"));
    const EditorResult r2 = m_suite.Run({QStringLiteral("/xalid:abc")}, env);
    ASSERT_EQ(r2.messages.size(), 1) << r2.stderrText.toStdString();
    EXPECT_TRUE(r2.messages[0].startsWith(kDatabaseDown)) << r2.stderrText.toStdString();
}
#endif
} // namespace

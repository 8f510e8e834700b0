#include "admtools.h"
#include "domainname.h"
#include "escriptnewdata.h"
#include "escriptpropsdata.h"
#include "mongodb.h"
#include "xaldatadlg.h"
#include "xaltools.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
const QString kEScripts = QStringLiteral("xaldata.escript");

class SuiteDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_db = std::make_unique<CMongoDB>(
            QStringLiteral("embedded:") + m_dir.filePath(QStringLiteral("xal.db")), QString());
        QString error;
        ASSERT_TRUE(m_db->Connect(error)) << error.toStdString();
    }

    void Store(const QString& json) {
        CMDBRecord doc;
        QString error;
        ASSERT_TRUE(CMDBRecord::FromJson(json, doc, &error)) << error.toStdString();
        ASSERT_TRUE(m_db->Insert(kEScripts, doc)) << m_db->GetLastError().toStdString();
    }

    CMDBRecord Fetch(const QString& id) {
        CMDBRecord doc;
        EXPECT_TRUE(m_db->SeekReference(kEScripts, id, doc));
        return doc;
    }

    static CEScriptNewData NewData() {
        return CEScriptNewData([](QString& id) { return XALTVerifyID(id); });
    }

    QTemporaryDir m_dir;
    std::unique_ptr<CMongoDB> m_db;
};

// The demo e-scripts as stored by scripts/demo.
QJsonArray SampleEScripts() {
    QFile file(QStringLiteral(XAL_SAMPLES_DIR "/demo-escripts.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    return QJsonDocument::fromJson(file.readAll()).array();
}
} // namespace

TEST(DomainList, accepts_what_the_samples_and_the_editor_store) {
    QStringList stored;
    for (const QJsonValue& escript : SampleEScripts())
        for (const char* field : {"domainlist", "domainlist_available"})
            for (const QJsonValue& domain :
                 escript.toObject().value(QLatin1String(field)).toArray())
                stored << domain.toString();
    ASSERT_TRUE(stored.contains(QStringLiteral(".demo-portal.example.com")));

    // What the editor derives from the servers its URLs use.
    for (const char* url :
         {"https://www.demo-portal.example.com/start", "http://shop.example.co.uk:8080/",
          "http://localhost/", "http://10.1.2.3/x", "http://[::1]:8080/", "http://[fe80::1]/",
          "https://WWW.Example.COM/", "http://intra_net.corp.local/", "http://www.example.com./",
          "https://www.münchen.example.de/", "ftp://user:pw@files.example.org/pub"}) {
        const QString domain = CAdmTools::GetDomain(QString::fromUtf8(url));
        ASSERT_FALSE(domain.isEmpty()) << url;
        stored << domain;
    }
    // What users type: wildcards within labels, surrounding blanks.
    stored << QStringLiteral("*.example.com") << QStringLiteral("shop*.example.com")
           << QStringLiteral(" cdn.example.net ") << QStringLiteral("*");
    for (const QString& domain : stored)
        EXPECT_TRUE(IsDomainListEntry(domain)) << domain.toStdString();
}

TEST(DomainList, refuses_what_is_no_domain) {
    for (const char* text :
         {"", " ", ".", "..", "a..b", ".example.com..", "http://example.com", "example.com/path",
          "example.com:443", "exa mple.com", "user@example.com", "-bad.example", "bad-.example",
          "ex$ample.com", "example.com;rm", "[::1", "[zz::1]", "[1.2.3.4]", "a\tb.example"}) {
        EXPECT_FALSE(IsDomainListEntry(QString::fromUtf8(text))) << text;
    }
    EXPECT_FALSE(IsDomainListEntry(QString(64, u'a') + QStringLiteral(".example")));
    EXPECT_FALSE(IsDomainListEntry(QStringList(130, QStringLiteral("ab")).join(u'.')));
}

// The demo e-script's own domain list must not keep its title from being changed.
TEST_F(SuiteDialogs, properties_of_a_sample_escript_store_with_its_domains) {
    for (const QJsonValue& escript : SampleEScripts())
        Store(QString::fromUtf8(QJsonDocument(escript.toObject()).toJson()));
    CEScriptPropsData props;
    QString error;
    ASSERT_TRUE(props.Load(*m_db, QStringLiteral("demo-portal"), error)) << error.toStdString();
    const QStringList domains = props.m_lstDomain;
    ASSERT_FALSE(domains.isEmpty());
    props.m_strTitle = QStringLiteral("Renamed portal");
    props.m_lstDomain.append(props.m_lstDomainAvailable);
    ASSERT_TRUE(props.Store(*m_db, error)) << error.toStdString();

    QStringList stored;
    ASSERT_TRUE(
        Fetch(QStringLiteral("demo-portal")).DataToArrayObj(QStringLiteral("domainlist"), stored));
    EXPECT_EQ(stored, CEScriptPropsData::NormaliseDomains(domains + props.m_lstDomainAvailable));
    EXPECT_EQ(Fetch(QStringLiteral("demo-portal")).GetStr(QStringLiteral("title")),
              QStringLiteral("Renamed portal"));
}

TEST_F(SuiteDialogs, properties_set_and_unset_only_their_fields) {
    Store(QStringLiteral(R"({"_id": "shop", "title": "Shop", "kernel": {"$numberLong": "7"},
        "domainlist": ["old.example"], "domainlist_available": ["shop.example"],
        "logon": {"user": "u1", "pw": "p1", "type": {"$numberLong": "3"}},
        "urls": [{"url": "/a", "server": "shop.example"}]})"));
    CEScriptPropsData props;
    QString error;
    ASSERT_TRUE(props.Load(*m_db, QStringLiteral("shop"), error));
    EXPECT_EQ(props.m_strTitle, QStringLiteral("Shop"));
    EXPECT_EQ(props.m_lstDomainAvailable, QStringList{QStringLiteral("shop.example")});
    EXPECT_EQ(props.m_strLogonPW, QStringLiteral("p1"));

    props.m_strTitle = QStringLiteral("  New shop ");
    props.m_lstDomain = {QStringLiteral(" Shop.Example"), QString(), QStringLiteral("shop.example"),
                         QStringLiteral("cdn.example")};
    props.m_strLogonUser = QStringLiteral("u2");
    props.m_strLogonPW.clear();
    ASSERT_TRUE(props.Store(*m_db, error)) << error.toStdString();

    const CMDBRecord doc = Fetch(QStringLiteral("shop"));
    EXPECT_EQ(doc.GetStr(QStringLiteral("title")), QStringLiteral("New shop"));
    QStringList domains;
    ASSERT_TRUE(doc.DataToArrayObj(QStringLiteral("domainlist"), domains));
    EXPECT_EQ(domains,
              (QStringList{QStringLiteral("shop.example"), QStringLiteral("cdn.example")}));
    const CMDBRecord* logon = doc.GetRecordPtr(QStringLiteral("logon"));
    ASSERT_NE(logon, nullptr);
    EXPECT_EQ(logon->GetStr(QStringLiteral("user")), QStringLiteral("u2"));
    EXPECT_FALSE(logon->HasField(QStringLiteral("pw")));
    EXPECT_EQ(logon->GetLL(QStringLiteral("type")), 3);
    EXPECT_EQ(doc.GetLL(QStringLiteral("kernel")), 7);
    EXPECT_EQ(doc.GetType(QStringLiteral("lastchanged")), CMDBRecord::Type::Date);
    ASSERT_NE(doc.GetArrayPtr(QStringLiteral("urls")), nullptr);
    EXPECT_EQ(doc.GetArrayPtr(QStringLiteral("urls"))->GetCount(), 1);
}

TEST_F(SuiteDialogs, properties_refuse_bad_domains_and_missing_escripts) {
    Store(QStringLiteral(R"({"_id": "a", "title": "A"})"));
    CEScriptPropsData props;
    QString error;
    EXPECT_FALSE(props.Load(*m_db, QStringLiteral("nothing"), error));
    EXPECT_EQ(error, QStringLiteral("No e-script with XAL ID 'nothing' found."));

    ASSERT_TRUE(props.Load(*m_db, QStringLiteral("a"), error));
    props.m_lstDomain = {QStringLiteral("good.example"), QStringLiteral("bad domain")};
    CEScriptPropsData::Field field = CEScriptPropsData::Field::None;
    EXPECT_FALSE(props.Store(*m_db, error, &field));
    EXPECT_EQ(field, CEScriptPropsData::Field::DomainList);
    EXPECT_FALSE(Fetch(QStringLiteral("a")).HasField(QStringLiteral("domainlist")));

    // Removed by someone else while the dialog was open: told, not silently lost.
    props.m_lstDomain = {QStringLiteral("good.example")};
    CMDBRecord query;
    query.SetStr(QStringLiteral("_id"), QStringLiteral("a"));
    ASSERT_TRUE(m_db->Remove(kEScripts, query));
    EXPECT_FALSE(props.Store(*m_db, error));
    EXPECT_TRUE(error.contains(QStringLiteral("'a'")));
}

TEST_F(SuiteDialogs, new_escript_is_created_once_with_an_empty_main_script) {
    CEScriptNewData data = NewData();
    data.m_strID = QStringLiteral("My Shop_1");
    data.m_strTitle = QStringLiteral("My shop");
    data.m_strRootURL = QStringLiteral("HTTPS://Shop.Example:8443/login?x=1");
    data.m_nOpenCode = CEScriptNewData::kOpenWithRecording;
    QString error;
    CEScriptNewData::Field field = CEScriptNewData::Field::None;
    ASSERT_TRUE(data.Create(*m_db, error, field)) << error.toStdString();
    EXPECT_EQ(data.ResultArray(),
              (QStringList{QStringLiteral("My shop"),
                           QStringLiteral("HTTPS://Shop.Example:8443/login?x=1"),
                           QStringLiteral("my-shop-1")}));

    const CMDBRecord doc = Fetch(QStringLiteral("my-shop-1"));
    EXPECT_EQ(doc.GetInt(QStringLiteral("internetprotocol")), 1);
    EXPECT_EQ(doc.GetStr(QStringLiteral("server")), QStringLiteral("shop.example"));
    EXPECT_EQ(doc.GetInt(QStringLiteral("port")), 8443);
    ASSERT_NE(doc.GetArrayPtr(QStringLiteral("urls")), nullptr);
    EXPECT_EQ(doc.GetArrayPtr(QStringLiteral("urls"))->GetCount(), 0);

    // The same ID again is refused and leaves the stored e-script alone.
    CEScriptNewData again = NewData();
    again.m_strID = QStringLiteral("my shop 1");
    again.m_strTitle = QStringLiteral("Other");
    EXPECT_FALSE(again.Create(*m_db, error, field));
    EXPECT_EQ(field, CEScriptNewData::Field::ID);
    EXPECT_TRUE(error.contains(QStringLiteral("my-shop-1")));
    EXPECT_EQ(Fetch(QStringLiteral("my-shop-1")).GetStr(QStringLiteral("title")),
              QStringLiteral("My shop"));
}

TEST_F(SuiteDialogs, new_escript_checks_its_fields_before_storing) {
    struct Case {
        QString id, title, root;
        CEScriptNewData::Field field;
    };
    const Case cases[] = {
        {QString(), QStringLiteral("t"), QString(), CEScriptNewData::Field::ID},
        {QStringLiteral("   "), QStringLiteral("t"), QString(), CEScriptNewData::Field::ID},
        {QStringLiteral("ok"), QStringLiteral(" "), QString(), CEScriptNewData::Field::Title},
        {QStringLiteral("ok"), QStringLiteral("t"), QStringLiteral("gopher://x"),
         CEScriptNewData::Field::RootURL},
        {QStringLiteral("ok"), QStringLiteral("t"), QStringLiteral("http://"),
         CEScriptNewData::Field::RootURL},
        {QStringLiteral("ok"), QStringLiteral("t"), QStringLiteral("http://a b/"),
         CEScriptNewData::Field::RootURL},
    };
    for (const Case& c : cases) {
        CEScriptNewData data = NewData();
        data.m_strID = c.id;
        data.m_strTitle = c.title;
        data.m_strRootURL = c.root;
        QString error;
        CEScriptNewData::Field field = CEScriptNewData::Field::None;
        EXPECT_FALSE(data.Create(*m_db, error, field)) << c.id.toStdString();
        EXPECT_EQ(field, c.field) << c.root.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
    CMDBRecordList all;
    ASSERT_TRUE(m_db->SeekToList(kEScripts, CMDBRecord(), all));
    EXPECT_TRUE(all.IsEmpty());

    QString normalised, server;
    int protocol = -1, port = -1;
    ASSERT_TRUE(CEScriptNewData::SplitRootURL(QStringLiteral("ftp.example/x"), normalised, protocol,
                                              server, port));
    EXPECT_EQ(normalised, QStringLiteral("http://ftp.example/x"));
    EXPECT_EQ(protocol, 0);
    EXPECT_EQ(port, 0);
}

TEST(Information, shows_program_version_server_and_build_without_credentials) {
    CInformationData info = ProgramInformation(
        QStringLiteral("mongodb://admin:secret@db.example:27017/?replicaSet=rs"));
    const QStringList lines = InformationLines(info);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("XALScripEdit")));
    EXPECT_FALSE(info.version.isEmpty());
    EXPECT_EQ(lines[2],
              QStringLiteral("Database server: mongodb://db.example:27017/?replicaSet=rs"));
    EXPECT_FALSE(lines.join(u' ').contains(QStringLiteral("secret")));
    EXPECT_TRUE(InformationLines(ProgramInformation(QString()))[2].contains(
        QStringLiteral("not connected")));
}

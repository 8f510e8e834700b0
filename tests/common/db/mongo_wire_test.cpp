// What only the MongoDB store has: logging on, the replica set name, the commands on the wire
// and a connection lost in the middle of a save.

#include "store_test_support.h"

namespace {

using namespace storetest;
using xal::test::TestMongoServer;
using xal::test::TestMongoServerOptions;

TestMongoServerOptions WithUser(const QString& mechanism) {
    TestMongoServerOptions o;
    o.user = S("xaladmin");
    o.password = S("Pa55,wörd=");
    o.mechanism = mechanism;
    return o;
}

class Logon : public ::testing::TestWithParam<const char*> {};

TEST_P(Logon, only_the_right_password_logs_on) {
    TestMongoServer server(WithUser(S(GetParam())));
    QString error;
    ASSERT_TRUE(server.Start(&error)) << error.toStdString();

    CMongoDB db(server.ServerText(), QString());
    ASSERT_TRUE(db.Connect(error)) << error.toStdString();
    CMDBRecord out;
    EXPECT_FALSE(db.SeekReference(S("xaldata.escript"), S("x"), out))
        << "reads need a logon on this server";
    EXPECT_FALSE(db.GetLastError().isEmpty());

    EXPECT_FALSE(db.Authenticate(S("admin"), S("xaladmin"), S("wrong"), error, true));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(db.Authenticate(S("admin"), S("nobody"), S("Pa55,wörd="), error, true));
    EXPECT_FALSE(error.isEmpty());

    ASSERT_TRUE(db.Authenticate(S("admin"), S("xaladmin"), S("Pa55,wörd="), error, true))
        << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    CMDBRecord doc;
    doc.SetStr(S("_id"), S("x"));
    EXPECT_TRUE(db.Insert(S("xaldata.escript"), doc)) << db.GetLastError().toStdString();
    EXPECT_TRUE(db.SeekReference(S("xaldata.escript"), S("x"), out));

    // The conversation really took place, against "admin".
    const auto starts = server.ReadLog(S("saslStart"));
    ASSERT_FALSE(starts.empty());
    EXPECT_EQ(starts.back().db, S("admin"));
    EXPECT_EQ(starts.back().body.GetStr(S("mechanism")), S(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Mechanisms, Logon, ::testing::Values("SCRAM-SHA-256", "SCRAM-SHA-1"),
                         [](const auto& info) {
                             return std::string(info.param) == "SCRAM-SHA-1"
                                        ? std::string("Sha1")
                                        : std::string("Sha256");
                         });

TEST(MongoWire, replica_set_name_must_match_the_server) {
    TestMongoServerOptions options;
    options.replicaSet = S("xalset");
    TestMongoServer server(options);
    QString error;
    ASSERT_TRUE(server.Start(&error)) << error.toStdString();
    CMongoDB right(server.ServerText(), S("xalset"));
    EXPECT_TRUE(right.Connect(error)) << error.toStdString();
    CMongoDB wrong(server.ServerText(), S("otherset"));
    EXPECT_FALSE(wrong.Connect(error));
    EXPECT_FALSE(error.isEmpty());
    // A full URI is taken as it stands.
    CMongoDB uri(QStringLiteral("mongodb://%1/?replicaSet=xalset").arg(server.ServerText()),
                 QString());
    EXPECT_TRUE(uri.Connect(error)) << error.toStdString();
}

TEST(MongoWire, scoped_updates_are_acknowledged_and_a_lost_connection_raises) {
    TestMongoServerOptions options;
    options.dropAfterUpdates = 2;
    TestMongoServer server(options);
    QString error;
    ASSERT_TRUE(server.Start(&error)) << error.toStdString();
    CMongoDB db(server.ServerText(), QString());
    ASSERT_TRUE(db.Connect(error)) << error.toStdString();
    const QString ns = S("xaldata.escript");
    CMDBRecord doc;
    doc.SetStr(S("_id"), S("s"));
    ASSERT_TRUE(db.Insert(ns, doc));

    CMDBRecord query;
    query.SetStr(S("_id"), S("s"));
    auto update = [](const char* field, int value) {
        CMDBRecord set;
        set.SetInt(S(field), value);
        CMDBRecord u;
        u.SetRecord(S("$set"), set);
        return u;
    };
    auto conn = db.GetScopedDbConnectionPtr();
    conn->update(ns, query, update("a", 1));
    conn->update(ns, query, update("b", 2));
    EXPECT_THROW(conn->update(ns, query, update("c", 3)), CDbException);
    conn->Done();

    CMDBRecord out;
    ASSERT_TRUE(db.SeekReference(ns, S("s"), out)) << db.GetLastError().toStdString();
    EXPECT_EQ(out.GetInt(S("a")), 1);
    EXPECT_EQ(out.GetInt(S("b")), 2);
    EXPECT_FALSE(out.HasField(S("c")));

    const auto updates = server.ReadLog(S("update"));
    ASSERT_GE(updates.size(), 3u);
    EXPECT_TRUE(updates[2].dropped);
    const CMDBRecord& first = updates[0].body;
    EXPECT_EQ(first.GetStr(S("update")), S("escript"));
    EXPECT_EQ(first.GetStr(S("$db")), S("xaldata"));
    // Acknowledged: no unacknowledged write concern on the wire.
    if (const CMDBRecord* wc = first.GetRecordPtr(S("writeConcern"))) {
        EXPECT_NE(wc->GetInt(S("w"), 1), 0);
    }
    const CMDBRecord* stmt = first.GetArrayPtr(S("updates"))->GetArrayPtr(S("0"));
    ASSERT_NE(stmt, nullptr);
    EXPECT_FALSE(stmt->GetBool(S("upsert")));
    EXPECT_FALSE(stmt->GetBool(S("multi")));
    EXPECT_EQ(stmt->GetRecordPtr(S("u"))->GetRecordPtr(S("$set"))->GetType(S("a")),
              CMDBRecord::Type::Int32);
}

} // namespace

TEST(ServerText, passwords_are_masked_where_the_server_is_shown_or_reported) {
    EXPECT_EQ(
        CMongoDB::MaskCredentials(QStringLiteral("mongodb://ann:s3cr:et@db1,db2/?replicaSet=r")),
        QStringLiteral("mongodb://ann:*****@db1,db2/?replicaSet=r"));
    EXPECT_EQ(CMongoDB::MaskCredentials(QStringLiteral("mongodb://h/?password=x&w=1")),
              QStringLiteral("mongodb://h/?password=*****&w=1"));
    EXPECT_EQ(CMongoDB::MaskCredentials(QStringLiteral("db1:27017,db2")),
              QStringLiteral("db1:27017,db2"));
    // An unreachable server: the failure names the server, never its password.
    CMongoDB db(QStringLiteral("mongodb://ann:hunter2@127.0.0.1:1/?serverSelectionTimeoutMS=500"),
                QString());
    QString error;
    EXPECT_FALSE(db.Connect(error));
    EXPECT_TRUE(error.contains(QStringLiteral("127.0.0.1:1"))) << error.toStdString();
    EXPECT_FALSE(error.contains(QStringLiteral("hunter2"))) << error.toStdString();
    EXPECT_FALSE(db.GetServerMasked().contains(QStringLiteral("hunter2")));
}

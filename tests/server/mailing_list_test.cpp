// The mailing list end to end: the server executable with a real SMTP
// relay on loopback, its export and erase subcommands, as a maker runs them.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sqlite3.h>

#include <csignal>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "server/constants.h"
#include "tests/harness/server_process.h"
#include "tests/harness/signup_form.h"
#include "tests/server/server_fixture.h"
#include "tests/server/smtp_relay.h"

namespace brevolt::signup::test {
namespace {

constexpr auto kExitTimeout = std::chrono::seconds(10);
// Past the first few retries of a relay that was away.
constexpr auto kMailTimeout = std::chrono::seconds(30);
constexpr const char* kFrom = "list@zendrolt.example";
constexpr const char* kPublicUrl = "https://signup.zendrolt.example";
constexpr const char* kName = "Mallory Spamlink";
constexpr const char* kPrivacyUrl = "https://zendrolt.example/privacy";
constexpr const char* kAdminToken = "admin-token-for-the-tests-0123";
constexpr std::string_view kAdminListening = "admin on http://127.0.0.1:";

// Runs a subcommand to its end; its stdout.
std::string run(std::vector<std::string> args) {
  args.insert(args.begin(), BREVOLT_SIGNUP_SERVER_PATH);
  brevolt::test::Child child(std::move(args));
  std::string out;
  while (auto line = child.ReadLine(kExitTimeout)) out += *line + "\n";
  EXPECT_EQ(child.WaitExit(kExitTimeout), 0);
  return out;
}

// The token file beside the database.
std::filesystem::path admin_token_file(const std::filesystem::path& db) {
  const auto path = db.parent_path() / "admin-token";
  std::ofstream(path) << kAdminToken << '\n';
  return path;
}

// The server executable with confirmation mail through `relay_url`, and its
// admin listener behind a token.
class MailingServer {
 public:
  MailingServer(const std::filesystem::path& db, const std::string& relay_url,
                const std::filesystem::path& stderr_path = {})
      : server_({"--db", db.string(), "--smtp", relay_url, "--mail-from", kFrom, "--public-url",
                 std::string(kPublicUrl) + "/", "--privacy-url", kPrivacyUrl, "--admin-listen",
                 "127.0.0.1:0", "--admin-token-file", admin_token_file(db).string()},
                {}, {"", stderr_path.string()}),
        port_(server_.port()) {
    const auto line =
        server_.process().WaitForLine(std::string(kAdminListening), std::chrono::seconds(10));
    if (line) admin_port_ = std::stoi(line->substr(kAdminListening.size()));
  }
  ~MailingServer() {
    server_.process().Kill(SIGTERM);
    EXPECT_EQ(server_.process().WaitExit(kExitTimeout), 0);
  }
  httplib::Client client() const {
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(std::chrono::seconds(5));
    return client;
  }
  httplib::Result sign_up(const std::string& email) const {
    auto visitor = client();
    return visitor.Post(kFormPath.data(), brevolt::test::LoadedForm(visitor, kName, email));
  }
  httplib::Client admin() const {
    httplib::Client client("127.0.0.1", admin_port_);
    client.set_read_timeout(std::chrono::seconds(5));
    return client;
  }

 private:
  brevolt::test::ServerProcess server_;
  int port_;
  int admin_port_ = 0;
};

// Every sample of a scrape as Prometheus's parser reads it, by name and
// labels; the families' types under "type NAME".
std::map<std::string, std::string> scrape(const MailingServer& server,
                                          const std::filesystem::path& folder) {
  const auto answer = server.admin().Get(kMetricsPath.data(),
                                         {{"Authorization", std::string("Bearer ") + kAdminToken}});
  if (!answer || answer->status != 200) {
    ADD_FAILURE() << "no scrape";
    return {};
  }
  EXPECT_EQ(answer->get_header_value("Content-Type"), "text/plain; version=0.0.4; charset=utf-8");
  const auto file = folder / "scrape.txt";
  std::ofstream(file, std::ios::binary) << answer->body;
  brevolt::test::Child parser({BREVOLT_TEST_PYTHON, BREVOLT_METRIC_SAMPLES_SCRIPT, file.string()});
  std::map<std::string, std::string> samples;
  while (auto line = parser.ReadLine(kExitTimeout)) {
    const auto space = line->rfind(' ');
    samples[line->substr(0, space)] = line->substr(space + 1);
  }
  EXPECT_EQ(parser.WaitExit(kExitTimeout), 0) << "the exposition does not parse";
  return samples;
}

// How far each sample moved between two scrapes; those that stayed are left out.
std::map<std::string, double> moved(const std::map<std::string, std::string>& before,
                                    const std::map<std::string, std::string>& after) {
  std::map<std::string, double> delta;
  for (const auto& [name, value] : after) {
    if (name.starts_with("type ") || name.find("_seconds") != std::string::npos) continue;
    const auto was = before.contains(name) ? std::stod(before.at(name)) : 0.0;
    if (std::stod(value) != was) delta[name] = std::stod(value) - was;
  }
  return delta;
}

std::string token_in(const RelayedMail& mail) {
  const auto unsubscribe = mail.header("List-Unsubscribe");
  const auto start = unsubscribe.find("?t=");
  return unsubscribe.substr(start + 3, unsubscribe.find('>') - start - 3);
}

std::string path_with(std::string_view path, const std::string& token) {
  return std::string(path) + "?t=" + token;
}

class MailingList : public testing::Test {
 protected:
  ScratchDir dir{"brevolt-server"};
  std::filesystem::path db = dir.path() / "list.db";
  std::unique_ptr<SmtpRelay> relay = std::make_unique<SmtpRelay>(dir.path() / "mail");

  std::string export_csv() { return run({"export", "--db", db.string()}); }
};

TEST_F(MailingList, JourneyFromSignUpThroughConfirmationToOneClickUnsubscribe) {
  std::optional<MailingServer> running(std::in_place, db, relay->url());
  auto& server = *running;
  const auto before = scrape(server, dir.path());
  const auto form = server.client().Get(kFormPath.data());
  ASSERT_TRUE(form);
  EXPECT_NE(form->body.find("We will send you a mail to confirm."), std::string::npos);
  EXPECT_NE(form->body.find(std::string("href=\"") + kPrivacyUrl + "\""), std::string::npos);
  const auto signed_up = server.sign_up("Ann@Example.com");
  ASSERT_TRUE(signed_up);
  EXPECT_EQ(signed_up->status, 303);
  EXPECT_EQ(signed_up->get_header_value("Location"), kThankYouPath);
  EXPECT_NE(server.client().Get(kThankYouPath.data())->body.find("confirm from your inbox"),
            std::string::npos);

  const auto kept = relay->wait_for_mail(1, kMailTimeout);
  ASSERT_EQ(kept.size(), 1u);
  const auto& mail = kept[0];
  EXPECT_EQ(mail.envelope_from, kFrom);
  EXPECT_EQ(mail.envelope_to, std::vector<std::string>{"Ann@Example.com"});
  EXPECT_EQ(mail.header("From"), kFrom);
  EXPECT_EQ(mail.header("To"), "Ann@Example.com");
  EXPECT_FALSE(mail.header("Subject").empty());
  EXPECT_FALSE(mail.header("Date").empty());
  EXPECT_TRUE(mail.header("Message-Id").ends_with("@zendrolt.example>"))
      << mail.header("Message-Id");
  EXPECT_NE(mail.header("Content-Type").find("charset=utf-8"), std::string::npos);
  const auto token = token_in(mail);
  EXPECT_EQ(token.size(), 43u);
  EXPECT_EQ(mail.header("List-Unsubscribe"),
            "<" + std::string(kPublicUrl) + path_with(kUnsubscribePath, token) + ">");
  EXPECT_EQ(mail.header("List-Unsubscribe-Post"), "List-Unsubscribe=One-Click");
  EXPECT_NE(mail.body().find(kPublicUrl + path_with(kConfirmPath, token)), std::string::npos);
  EXPECT_EQ(mail.data.find("Mallory"), std::string::npos) << "the name never reaches a mail";
  EXPECT_EQ(mail.data.find("Spamlink"), std::string::npos);
  for (std::size_t i = mail.data.find('\n'); i != std::string::npos;
       i = mail.data.find('\n', i + 1)) {
    ASSERT_EQ(mail.data[i - 1], '\r') << "bare LF at " << i;
  }
  EXPECT_NE(export_csv().find("Ann@Example.com," + std::string(kName) + ",pending,"),
            std::string::npos);

  // A scanner opening the link confirms nothing.
  const auto opened = server.client().Get(path_with(kConfirmPath, token));
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->status, 200);
  EXPECT_NE(opened->body.find("method=\"post\""), std::string::npos);
  EXPECT_NE(export_csv().find(",pending,"), std::string::npos);

  const auto confirmed =
      server.client().Post(path_with(kConfirmPath, token), "", kFormContentType.data());
  ASSERT_TRUE(confirmed);
  EXPECT_EQ(confirmed->status, 200);
  const auto after_confirm = export_csv();
  EXPECT_NE(after_confirm.find(",confirmed,"), std::string::npos) << after_confirm;
  EXPECT_TRUE(after_confirm.ends_with(",127.0.0.1\r\n")) << after_confirm;

  // What a mailbox provider's button sends (RFC 8058).
  const auto left = server.client().Post(path_with(kUnsubscribePath, token),
                                         "List-Unsubscribe=One-Click", kFormContentType.data());
  ASSERT_TRUE(left);
  EXPECT_EQ(left->status, 200);
  const auto after_leaving = run({"export", "--db", db.string(), "--format", "json"});
  EXPECT_NE(
      after_leaving.find("\"email\":\"ann@example.com\",\"name\":null,\"status\":\"unsubscribed\""),
      std::string::npos)
      << after_leaving;

  // The journey's figures, as the monitoring and the maker read them.
  ASSERT_EQ(server.sign_up("bob@example.com")->status, 303);
  ASSERT_EQ(server.sign_up("BOB@example.com")->status, 303);
  ASSERT_EQ(server.sign_up("not an address")->status, 200);
  ASSERT_EQ(relay->wait_for_mail(2, kMailTimeout).size(), 2u);
  // The relay keeps a mail before the server has its answer: the outbox
  // shows when the server has counted it.
  std::map<std::string, std::string> after;
  EXPECT_TRUE(brevolt::test::WaitUntil(
      [&] {
        after = scrape(server, dir.path());
        return !moved(before, after).contains("brevolt_signup_outbox_mails{}");
      },
      kMailTimeout));
  // Each sign-up loads the form first.
  EXPECT_EQ(moved(before, after),
            (std::map<std::string, double>{
                {"brevolt_signup_confirmations_total{}", 1},
                {"brevolt_signup_mails_total{result=\"sent\"}", 2},
                {"brevolt_signup_page_views_total{}", 5},
                {"brevolt_signup_refused_total{reason=\"invalid\"}", 1},
                {"brevolt_signup_signups_total{outcome=\"repeat\"}", 1},
                {"brevolt_signup_signups_total{outcome=\"stored\"}", 2},
                {"brevolt_signup_unsubscribes_total{via=\"one-click\"}", 1},
            }));
  EXPECT_EQ(after.at("type brevolt_signup_request_duration_seconds"), "histogram");
  EXPECT_EQ(after.at("brevolt_signup_request_duration_seconds_count{route=\"form\"}"), "5");
  EXPECT_EQ(after.at("type brevolt_signup_outbox_mails"), "gauge");
  EXPECT_EQ(after.at("brevolt_signup_build_info{version=\"" BREVOLT_VERSION_TEXT "\"}"), "1");
  // Nothing without the token, however it is offered.
  const auto basic = [](const std::string& password) {
    return httplib::Headers{httplib::make_basic_authentication_header("maker", password)};
  };
  for (const auto& offered : {httplib::Headers{}, httplib::Headers{{"Authorization", "Bearer x"}},
                              basic(std::string(kAdminToken) + "x")}) {
    const auto refused = server.admin().Get(kMetricsPath.data(), offered);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 401);
    EXPECT_NE(refused->get_header_value("WWW-Authenticate").find("Basic"), std::string::npos);
    EXPECT_EQ(refused->body.find("brevolt_"), std::string::npos);
  }
  const auto browser = server.admin().Get("/", basic(kAdminToken));
  ASSERT_TRUE(browser);
  EXPECT_EQ(browser->status, 200);
  EXPECT_EQ(browser->body.find("example.com"), std::string::npos) << "counts only";

  running.reset();  // the views are written as it stops
  const auto stats = run({"stats", "--db", db.string(), "--days", "1", "--format", "csv"});
  EXPECT_NE(stats.find("\ntotal,5,2,1,1\r\n"), std::string::npos) << stats;
}

// The relay is away when the person signs up: the mail waits in the outbox,
// through a restart of the server, and goes once the relay is back.
TEST_F(MailingList, MailWaitsForARelayThatIsDownAcrossARestart) {
  const int port = relay->port();
  const auto url = relay->url();
  relay.reset();
  {
    MailingServer server(db, url);
    EXPECT_EQ(server.sign_up("bob@example.com")->get_header_value("Location"), kThankYouPath);
  }
  relay = std::make_unique<SmtpRelay>(dir.path() / "mail", port);
  {
    MailingServer server(db, url);
    const auto kept = relay->wait_for_mail(1, kMailTimeout);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].envelope_to, std::vector<std::string>{"bob@example.com"});
    // A second person's mail is the sentinel that nothing else was coming.
    server.sign_up("carol@example.com");
    EXPECT_EQ(relay->wait_for_mail(2, kMailTimeout).size(), 2u);
  }
  EXPECT_EQ(relay->mail().size(), 2u);
}

// A relay that asks for a login but offers no TLS is never given it, nor is
// anyone between: the mail waits in the outbox and the log says why, without
// the password.
TEST_F(MailingList, LoginIsNeverSentToARelayWithoutTls) {
  relay = std::make_unique<SmtpRelay>(dir.path() / "mail", 0,
                                      std::vector<std::string>{"--offer-login"});
  const auto err = dir.path() / "stderr";
  {
    MailingServer server(
        db, "smtp://list:hunter2@127.0.0.1:" + std::to_string(relay->port()), err);
    EXPECT_EQ(server.sign_up("kim@example.com")->get_header_value("Location"), kThankYouPath);
    EXPECT_TRUE(brevolt::test::WaitUntil(
        [&] { return brevolt::test::FileText(err).find("STARTTLS") != std::string::npos; },
        kMailTimeout));
  }
  EXPECT_FALSE(relay->saw_login());
  EXPECT_TRUE(relay->mail().empty());
  EXPECT_EQ(brevolt::test::FileText(err).find("hunter2"), std::string::npos);
  EXPECT_NE(export_csv().find("kim@example.com,Mallory Spamlink,pending,"), std::string::npos);
}

// A relay refusing the sender (a wrong --mail-from, say) is the relay's or
// the maker's to mend, not the mail's: everything queued meanwhile waits
// and goes once it accepts, each mail once.
TEST_F(MailingList, MailRefusedAtTheSenderWaitsAndAllOfItArrivesOnce) {
  relay.reset();
  relay = std::make_unique<SmtpRelay>(dir.path() / "mail", 0,
                                      std::vector<std::string>{"--refuse-mail-from", "2"});
  MailingServer server(db, relay->url());
  for (const char* email : {"kim@example.com", "lee@example.com", "max@example.com"}) {
    ASSERT_EQ(server.sign_up(email)->get_header_value("Location"), kThankYouPath);
  }
  const auto kept = relay->wait_for_mail(3, kMailTimeout);
  ASSERT_EQ(kept.size(), 3u);
  std::set<std::string> to;
  for (const auto& mail : kept) to.insert(mail.envelope_to.at(0));
  EXPECT_EQ(to, (std::set<std::string>{"kim@example.com", "lee@example.com", "max@example.com"}));
  // The sentinel: a fourth person's mail arrives, and nothing else did.
  server.sign_up("ned@example.com");
  EXPECT_EQ(relay->wait_for_mail(4, kMailTimeout).size(), 4u);
  EXPECT_EQ(relay->mail().size(), 4u);
}

struct RefusedCase {
  const char* label;
  std::string email;
  int status;
  const char* location;  // empty when the form is shown again
};

// Nothing a visitor types adds a header or a recipient, and nobody learns
// who is on the list: each row is answered without a mail.
TEST_F(MailingList, RefusedAndRepeatedSignUpsSendNoMail) {
  MailingServer server(db, relay->url());
  ASSERT_EQ(server.sign_up("dan@example.com")->status, 303);
  const auto first = relay->wait_for_mail(1, kMailTimeout);
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(server.client()
                .Post(path_with(kConfirmPath, token_in(first[0])), "", kFormContentType.data())
                ->status,
            200);

  const RefusedCase cases[] = {
      {"second recipient", "frank,eve@example.com", 303, "/sorry.html"},
      {"angle brackets", "<eve@example.com>", 303, "/sorry.html"},
      {"quoted local part", "\"eve\"@example.com", 303, "/sorry.html"},
      {"header after CR LF", "eve@example.com\r\nBcc: frank@example.com", 200, ""},
      {"confirmed address again", "DAN@example.com", 303, "/thankyou.html"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto res = server.sign_up(c.email);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status);
    EXPECT_EQ(res->get_header_value("Location"), c.location);
  }
  // The sentinel: a new address's mail arrives, and it is the only other one.
  server.sign_up("grace@example.com");
  const auto kept = relay->wait_for_mail(2, kMailTimeout);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[1].envelope_to, std::vector<std::string>{"grace@example.com"});
  const auto listed = export_csv();
  EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 3) << listed;
}

struct LinkCase {
  const char* label;
  std::string path;
  bool post;
  int status;
};

TEST_F(MailingList, UnknownAndExpiredLinksChangeNothing) {
  MailingServer server(db, relay->url());
  server.sign_up("heidi@example.com");
  const auto kept = relay->wait_for_mail(1, kMailTimeout);
  ASSERT_EQ(kept.size(), 1u);
  const auto token = token_in(kept[0]);
  const std::string unknown(43, 'A');
  {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
    const std::unique_ptr<sqlite3, decltype(&sqlite3_close)> conn(raw, &sqlite3_close);
    sqlite3_busy_timeout(raw, 5000);
    ASSERT_EQ(sqlite3_exec(raw, "UPDATE signups SET token_expires_at = '2000-01-01T00:00:00.000Z'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
  }
  const LinkCase cases[] = {
      {"unknown confirm", path_with(kConfirmPath, unknown), true, 404},
      {"unknown unsubscribe", path_with(kUnsubscribePath, unknown), true, 404},
      {"no token", std::string(kConfirmPath), false, 404},
      {"not a token", path_with(kUnsubscribePath, "%3Cscript%3E"), false, 404},
      {"expired confirm", path_with(kConfirmPath, token), true, 410},
      // Opening a link says at once what pressing its button would.
      {"unknown confirm opened", path_with(kConfirmPath, unknown), false, 404},
      {"unknown unsubscribe opened", path_with(kUnsubscribePath, unknown), false, 404},
      {"expired confirm opened", path_with(kConfirmPath, token), false, 410},
      {"leaving works however old the link", path_with(kUnsubscribePath, token), false, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto res = c.post ? server.client().Post(c.path, "", kFormContentType.data())
                            : server.client().Get(c.path);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status);
  }
  EXPECT_NE(export_csv().find(",pending,"), std::string::npos);
}

TEST_F(MailingList, EraseRemovesThePersonAndTheirWaitingMailInAnyCase) {
  const auto url = relay->url();
  relay.reset();  // the mail stays queued
  {
    MailingServer server(db, url);
    server.sign_up("ivan@example.com");
    server.sign_up("judy@example.com");
  }
  EXPECT_EQ(run({"erase", "--db", db.string(), "IVAN@Example.COM"}), "removed 1 person\n");
  EXPECT_EQ(run({"erase", "--db", db.string(), "nobody@example.com"}), "removed 0 people\n");
  const auto listed = export_csv();
  EXPECT_EQ(listed.find("ivan"), std::string::npos) << listed;
  EXPECT_NE(listed.find("judy@example.com"), std::string::npos) << listed;
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open_v2(db.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  const std::unique_ptr<sqlite3, decltype(&sqlite3_close)> conn(raw, &sqlite3_close);
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(
      sqlite3_prepare_v2(raw, "SELECT group_concat(recipient) FROM outbox", -1, &stmt, nullptr),
      SQLITE_OK);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "judy@example.com");
  sqlite3_finalize(stmt);
}

}  // namespace
}  // namespace brevolt::signup::test

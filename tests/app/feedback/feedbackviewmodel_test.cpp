// Submitting a report against a local server: the title check, the endpoint
// and credential chosen by the token present after the refresh, the request's
// method, headers and body, the answer turned into a state, transfer failures,
// an address that is off, and cancelled or superseded submissions that change
// nothing afterwards.
#include "app/feedback/feedbackviewmodel.h"
#include "tests/app/feedback/printfeedbackstate.h"
#include "tests/support/debuglog.h"
#include "tests/support/localhttpserver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using zp::test::CannedReply;
using State = FeedbackState;

// Follows a submission through the view model without widgets: the title check, the token refresh,
// the request, and the answer turned into a state. The fixture supplies the account's callbacks
// and the device description as lambdas, counts refreshes and descriptions, records states from
// the stateChanged signal and reads requests back from a local server. A submission reports its
// end through a callback that fills an optional, so a test can tell true, false and not yet
// answered apart. submit goes through the account, while sendFeedback is given the token and user
// id directly.
const QString unexpected = "Unexpected error. Please try again later...";

// Turns the event loop until the condition holds or the time is up. The condition is evaluated
// once more on return, so a result that arrives in the last turn still counts.
bool waitUntil(std::function<bool()> const& done, int milliseconds = 20000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// The order of the members is part of the setup: model is initialized from service(), which reads
// the server's address, so server must be declared before it.
class FeedbackViewModelTest : public ::testing::Test {
protected:
    FeedbackViewModelTest() {
        // Keeps the passing states too, so a test can see loading before a failure and not just
        // the last state.
        QObject::connect(&model, &FeedbackViewModel::stateChanged, [this] { states.push_back(model.state()); });
    }

    FeedbackService service() {
        FeedbackService s;
        s.api = server.url("/api");
        s.serviceToken = "configured-token";
        s.revision = QStringLiteral("3f9c2e1 ") + QChar(0x2748);
        // Runs when the device is described, so gathered tells whether a submission got as far as
        // building its body.
        s.deviceDescription = [this] {
            ++gathered;
            return QJsonObject{{"osName", "Linux"}, {"cpuCount", 8}};
        };
        return s;
    }
    // The callbacks capture the fixture and read holdRefresh and tokenAfterRefresh when they are
    // called, so a test may change these after the account is made. The token argument is copied
    // and stays fixed.
    FeedbackAccount account(std::optional<QString> token = std::nullopt) {
        FeedbackAccount a;
        // With holdRefresh set the continuation is kept in pendingRefresh, which stops the
        // submission halfway until the test calls it. Otherwise it runs at once, inside submit.
        a.refreshTokensIfNeeded = [this](std::function<void()> done) {
            ++refreshes;
            if (holdRefresh)
                pendingRefresh = std::move(done);
            else
                done();
        };
        // A tokenAfterRefresh that is set wins over the token the account was made with.
        a.accessToken = [this, token] { return tokenAfterRefresh ? tokenAfterRefresh : token; };
        a.userId = [] { return QStringLiteral("8C1B2A52-0F7E-4E4B-9D7B-2D8A6E0E9F10"); };
        return a;
    }
    // Copies the report, changes its title and sets the whole again, so the other fields keep
    // their values.
    void type(QString const& title) {
        FeedbackModel report = model.feedback();
        report.title = title;
        model.setFeedback(report);
    }
    // The callback holds a reference, so the optional must stay alive until the submission has
    // ended.
    FeedbackViewModel::Done recordInto(std::optional<bool>& answered) {
        return [&answered](bool a) { answered = a; };
    }
    QJsonObject sentBody(int index = 0) const {
        return QJsonDocument::fromJson(server.requests().at(index).body).object();
    }

    zp::test::LocalHttpServer server;
    int gathered = 0, refreshes = 0;
    bool holdRefresh = false;
    std::function<void()> pendingRefresh;
    std::optional<QString> tokenAfterRefresh;
    FeedbackViewModel model{service()};
    std::vector<State> states;
};

TEST_F(FeedbackViewModelTest, StartsIdleWithAnEmptyReportOfTheKindOther) {
    EXPECT_EQ(model.state(), State::idle());
    EXPECT_EQ(model.feedback(), FeedbackModel{});
    EXPECT_EQ(model.feedback().feedbackType, FeedbackType::other);
    EXPECT_FALSE(model.hasSubmitTask());
}

TEST_F(FeedbackViewModelTest, AnEmptyTitleFailsWithoutAskingOrSendingButASpaceIsATitle) {
    std::optional<bool> answered;
    model.submit(account(), recordInto(answered));
    // Loading is entered before the title is checked, so two states are recorded though nothing is
    // sent.
    EXPECT_EQ(states, (std::vector<State>{State::loading(), State::failure("Please enter a title")}));
    EXPECT_EQ(answered, false);
    EXPECT_EQ(refreshes, 0);
    EXPECT_FALSE(model.hasSubmitTask());

    answered.reset();
    type(" ");
    model.submit(account(), recordInto(answered));
    ASSERT_TRUE(waitUntil([&] { return answered.has_value(); }));
    EXPECT_EQ(answered, true);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(sentBody()["title"], " ");
    // No reply was queued, so this relies on the server's default answer counting as a success.
    EXPECT_EQ(model.state(), State::success("Feedback submitted successfully!"));
}

TEST_F(FeedbackViewModelTest, TheTokenAfterTheRefreshChoosesEndpointAndCredential) {
    struct Row {
        std::optional<QString> token, tokenAfterRefresh;
        QByteArray path, authorization;
    };
    // In the last row the account starts without a token and the refresh brings one; the signed-in
    // endpoint shows that the token is read after the refresh.
    const Row rows[] = {
        {std::nullopt, std::nullopt, "/api/feedback_email", "Bearer configured-token"},
        {QString("user-token"), std::nullopt, "/api/feedback", "Bearer user-token"},
        {std::nullopt, QString("renewed-token"), "/api/feedback", "Bearer renewed-token"},
    };
    type("Export fails");
    for (Row const& row : rows) {
        tokenAfterRefresh = row.tokenAfterRefresh;
        std::optional<bool> answered;
        // The server keeps the requests of earlier rows, so the count is compared with the one
        // before this submission.
        const qsizetype before = server.requests().size();
        model.submit(account(row.token), recordInto(answered));
        ASSERT_TRUE(waitUntil([&] { return answered.has_value(); }));
        ASSERT_EQ(server.requests().size(), before + 1);
        const auto& request = server.requests().back();
        EXPECT_EQ(request.path, row.path);
        EXPECT_EQ(request.header("Authorization"), row.authorization);
    }
}

TEST_F(FeedbackViewModelTest, TheRequestIsAJsonPostOfTheReportWithIdentityRevisionAndDevice) {
    model.setFeedback({"Export fails", "", "", FeedbackType::crash});
    std::optional<bool> answered;
    model.submit(account(), recordInto(answered));
    ASSERT_TRUE(waitUntil([&] { return answered.has_value(); }));
    ASSERT_EQ(server.requests().size(), 1);
    const auto& request = server.requests().front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.header("Accept"), "") << "no Accept header";
    // A header that is missing leaves its position at -1. The check below then fails for either
    // one: Content-Type must be at 0 or later, and no such position is less than -1.
    qsizetype contentType = -1, authorization = -1;
    for (qsizetype i = 0; i < request.headers.size(); ++i) {
        if (request.headers[i].first.compare("Content-Type", Qt::CaseInsensitive) == 0) contentType = i;
        if (request.headers[i].first.compare("Authorization", Qt::CaseInsensitive) == 0) authorization = i;
    }
    EXPECT_TRUE(contentType >= 0 && contentType < authorization) << "Content-Type, then Authorization";
    const QJsonObject body = sentBody();
    EXPECT_EQ(body["title"], "Export fails");
    EXPECT_EQ(body["email"], "");
    EXPECT_EQ(body["description"], "");
    EXPECT_EQ(body["type"], "Application Crash");
    EXPECT_EQ(body["userid"], "8C1B2A52-0F7E-4E4B-9D7B-2D8A6E0E9F10");
    EXPECT_EQ(body["commit"].toString(), QStringLiteral("3f9c2e1 ") + QChar(0x2748));
    EXPECT_EQ(body["properties"].toObject(), (QJsonObject{{"osName", "Linux"}, {"cpuCount", 8}}));
    EXPECT_EQ(gathered, 1) << "the device is described when the report is sent";
}

TEST_F(FeedbackViewModelTest, TheServersAnswerBecomesTheState) {
    struct Row {
        CannedReply reply;
        State state;
        bool prints;
    };
    // A message that is a string is shown as it came. The HTML page cannot be parsed, which prints
    // a diagnostic, while the number 7 is valid JSON of the wrong type and falls back without
    // printing.
    const Row rows[] = {
        {{201, ""}, State::success("Feedback submitted successfully!"), false},
        {{422, R"({"message":"Titel zu lang"})"}, State::failure("Titel zu lang"), false},
        {{500, "<html>Internal Server Error</html>", "text/html"}, State::failure(unexpected), true},
        {{400, R"({"message":7})"}, State::failure(unexpected), false},
    };
    type("Export fails");
    // All replies are queued first, and the loop below submits in the same order, so a row meets
    // its own reply.
    for (Row const& row : rows) server.reply(row.reply);
    for (Row const& row : rows) {
        std::optional<bool> answered;
        zp::test::CapturedDiagnostics diagnostics("app");
        model.sendFeedback(std::nullopt, "user", recordInto(answered));
        const bool ended = waitUntil([&] { return answered.has_value(); });
        const std::string printed = diagnostics.text();
        ASSERT_TRUE(ended);
        // True means that an answer came, not that it was good: the 422, 500 and 400 rows end with
        // true as well.
        EXPECT_EQ(answered, true) << "an answer arrived";
        EXPECT_EQ(model.state(), row.state);
        // rfind from position 0 can match only at the start, so this asks whether the output
        // begins with that text.
        EXPECT_EQ(printed.rfind("Failed to parse JSON: ", 0) == 0, row.prints) << printed;
    }
}

TEST_F(FeedbackViewModelTest, NoConnectionEndsInTheLookedUpFallback) {
    type("Export fails");
    // Closed before submitting, so the transfer fails without an answer and the callback gets
    // false, where a status of 500 gives true.
    server.close();
    std::optional<bool> answered;
    model.submit(account(), recordInto(answered));
    ASSERT_TRUE(waitUntil([&] { return answered.has_value(); }));
    EXPECT_EQ(answered, false);
    EXPECT_EQ(model.state(), State::failure(unexpected));
    EXPECT_FALSE(model.hasSubmitTask());
}

TEST_F(FeedbackViewModelTest, ABuildWithoutAFeedbackServerSaysSoAndSendsNothing) {
    // Two ways to be off: no address, and plain http to a host other than this computer.
    for (const char* api : {"", "http://api.example.test"}) {
        gathered = 0;
        FeedbackService off = service();
        off.api = QUrl(api);
        FeedbackViewModel switchedOff(off);
        EXPECT_FALSE(switchedOff.canSend()) << api;
        switchedOff.setFeedback({"Export fails", "", "", FeedbackType::other});
        std::optional<bool> answered;
        switchedOff.submit(account(), recordInto(answered));
        // Read without a wait, as the refusal comes before submit returns.
        EXPECT_EQ(answered, false) << api;
        EXPECT_EQ(switchedOff.state(), State::failure("Feedback cannot be sent from this build.")) << api;
        EXPECT_EQ(gathered, 0) << "nothing was built";
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(FeedbackViewModelTest, EditsMadeWhileTheTokensRefreshAreSent) {
    holdRefresh = true;
    type("First title");
    std::optional<bool> answered;
    model.submit(account(), recordInto(answered));
    ASSERT_TRUE(pendingRefresh);
    EXPECT_EQ(model.state(), State::loading());
    EXPECT_TRUE(model.hasSubmitTask());
    type("Corrected title");
    // The body is built after the refresh, from the report as it then stands, so the corrected
    // title goes out.
    pendingRefresh();
    ASSERT_TRUE(waitUntil([&] { return answered.has_value(); }));
    EXPECT_EQ(sentBody()["title"], "Corrected title");
}

TEST_F(FeedbackViewModelTest, ACancelledSubmissionSendsOrChangesNothingAfterwards) {
    type("Export fails");
    // Cancelled while the tokens refresh: nothing is sent.
    holdRefresh = true;
    std::optional<bool> first;
    model.submit(account(), recordInto(first));
    model.cancel();
    EXPECT_EQ(model.state(), State::idle());
    EXPECT_FALSE(model.hasSubmitTask());
    // The continuation outlives the cancel. Running it must end the old submission with false and
    // go no further, which gathered staying at 0 shows.
    pendingRefresh();
    EXPECT_EQ(first, false);
    EXPECT_EQ(gathered, 0);

    // Cancelled in flight: the state stays idle whatever comes back.
    holdRefresh = false;
    std::optional<bool> second;
    model.submit(account(), recordInto(second));
    model.cancel();
    // A cancelled submission still calls back, with false, so a caller that waits for its end is
    // not left waiting.
    ASSERT_TRUE(waitUntil([&] { return second.has_value(); }));
    EXPECT_EQ(second, false);
    QApplication::processEvents();
    EXPECT_EQ(model.state(), State::idle());
    EXPECT_EQ(model.feedback().title, "Export fails") << "the report stays";
}

TEST_F(FeedbackViewModelTest, ANewSubmissionSupersedesTheOneBefore) {
    type("Old");
    std::optional<bool> first, second;
    model.sendFeedback(std::nullopt, "user", recordInto(first));
    type("New");
    model.sendFeedback(std::nullopt, "user", recordInto(second));
    ASSERT_TRUE(waitUntil([&] { return first.has_value() && second.has_value(); }));
    EXPECT_EQ(first, false);
    EXPECT_EQ(second, true);
    EXPECT_EQ(model.state(), State::success("Feedback submitted successfully!"));
    ASSERT_FALSE(server.requests().isEmpty());
    // The first submission may or may not have reached the server, so the last request is taken
    // and not a fixed index.
    EXPECT_EQ(sentBody(server.requests().size() - 1)["title"], "New");
}

}  // namespace

// The fence around every kernel function: library exceptions and signals become
// error codes with a serious severity instead of escaping or killing the program.
#include "kernel/call.h"

#include <gtest/gtest.h>

#include <Standard_DomainError.hxx>

#include <csignal>
#include <functional>
#include <string>

namespace {

TEST(CallFence, LibraryExceptionBecomesSeriousError) {
    int code = mk::fenced(
        "PK_TEST_throwing", [] { throw Standard_DomainError("broken geometry"); }, mk::Needs::nothing);
    EXPECT_EQ(code, pkx::err::internal_failure);
    pkx::ErrorRecord e;
    ASSERT_EQ(PK_ERROR_ask_last(&e), 0);
    EXPECT_EQ(e.code, pkx::err::internal_failure);
    EXPECT_EQ(e.severity, pkx::severity::serious);
    EXPECT_STREQ(e.function, "PK_TEST_throwing");
}

// A callback of the program may throw anything, not only standard exceptions.
TEST(CallFence, AnyThrownValueBecomesSeriousError) {
    struct Foreign {};
    const std::function<void()> throwers[] = {[] { throw 42; }, [] { throw Foreign{}; },
                                              [] { throw "text"; }, [] { throw std::string("text"); }};
    for (const auto& thrower : throwers) {
        EXPECT_EQ(mk::fenced("PK_TEST_foreign", thrower, mk::Needs::nothing), pkx::err::internal_failure);
        pkx::ErrorRecord e;
        ASSERT_EQ(PK_ERROR_ask_last(&e), 0);
        EXPECT_EQ(e.severity, pkx::severity::serious);
        EXPECT_STREQ(e.function, "PK_TEST_foreign");
    }
}

TEST(CallFence, SignalInsideACallBecomesAnError) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer owns the signal handlers";
#else
    mk::armSignals();
    int code = mk::fenced("PK_TEST_signal", [] { std::raise(SIGSEGV); }, mk::Needs::nothing);
    EXPECT_EQ(code, pkx::err::internal_failure);
    // The kernel still answers afterwards, and an interrupt keeps its meaning.
    EXPECT_EQ(mk::fenced("PK_TEST_after", [] {}, mk::Needs::nothing), 0);
    struct sigaction interrupt;
    sigaction(SIGINT, nullptr, &interrupt);
    EXPECT_EQ(interrupt.sa_handler, SIG_DFL);
#endif
}

TEST(CallFence, CallsNeedASession) {
    EXPECT_EQ(mk::fenced("PK_TEST_needs", [] {}), pkx::err::session_not_started);
}

}  // namespace

// The busy pointer around engine steps: the wait cursor from the start of a step until
// the work it left on the main queue has run, and the arrow back after, also when the
// step fails; a call from another thread shows nothing.
#include "app/shell/waitcursor.h"
#include "bridge/engineforwarder.h"
#include "engine/base/dispatch.h"
#include "engine/engine.h"
#include "engine/tools/inputmanager.h"
#include "tests/support/waitfor.h"

#include <QCursor>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

std::optional<Qt::CursorShape> overrideShape() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor ? std::optional(cursor->shape()) : std::nullopt;
}

// A tool whose Return is a long step: it notes the cursor, leaves work on the main
// queue that notes it again, and may fail.
class LongStep : public zp::InputManager {
public:
    explicit LongStep(bool fails) : fails_(fails) {}
    zp::InputSubmode keyPressed(zp::InputKey, zp::InputSubmode current) override {
        seen.push_back(overrideShape());
        zp::dispatchOnMainQueue([this] { seen.push_back(overrideShape()); });
        if (fails_) throw std::runtime_error("the kernel gave up");
        return current;
    }
    std::vector<std::optional<Qt::CursorShape>> seen;

private:
    bool fails_;
};

struct Step {
    EngineForwarder engine;
    std::shared_ptr<LongStep> tool;

    explicit Step(bool fails) : tool(std::make_shared<LongStep>(fails)) {
        engine.setBusyIndication(std::make_shared<WaitCursor>());
        zp::Engine::shared().inputManager = tool;
    }
    ~Step() { zp::Engine::shared().inputManager.reset(); }
};

TEST(WaitCursor, ShowsFromAStepsStartUntilItsQueuedWorkHasRunAndGoesAlsoWhenItFails) {
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "failing step" : "step");
        Step step(fails);
        ASSERT_FALSE(overrideShape());
        bool thrown = false;
        try {
            step.engine.keyPress(zp::InputKey::Return, 0);
        } catch (std::runtime_error const&) {
            thrown = true;
        }
        EXPECT_EQ(thrown, fails);
        ASSERT_TRUE(zp::test::waitFor([&] { return step.tool->seen.size() == 2; }));
        using Seen = std::vector<std::optional<Qt::CursorShape>>;
        EXPECT_EQ(step.tool->seen, (Seen{Qt::WaitCursor, Qt::WaitCursor}));
        EXPECT_TRUE(zp::test::waitFor([] { return !overrideShape(); }));
        // Nothing is left to put back later.
        QCoreApplication::processEvents();
        EXPECT_FALSE(overrideShape());
    }
}

TEST(WaitCursor, AStepOffTheMainThreadShowsNothing) {
    Step step(false);
    std::thread([&] { step.engine.keyPress(zp::InputKey::Return, 0); }).join();
    ASSERT_TRUE(zp::test::waitFor([&] { return step.tool->seen.size() == 2; }));
    EXPECT_EQ(step.tool->seen.front(), std::nullopt);
    QCoreApplication::processEvents();
    EXPECT_FALSE(overrideShape());
}

}  // namespace

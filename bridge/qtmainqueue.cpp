#include "bridge/qtmainqueue.h"

#include <QCoreApplication>
#include <QThread>

#include <deque>
#include <memory>
#include <mutex>

namespace {

// Tasks wait in our own FIFO under a std::mutex and each posted event runs the
// oldest one: the order is ours, and the hand-over between threads is visible
// to race checkers that do not see inside Qt.
class QtMainQueueExecutor final : public zp::MainQueueExecutor {
public:
    void post(zp::Task task) override {
        {
            std::lock_guard lock(state_->mutex);
            state_->tasks.push_back(std::move(task));
        }
        QMetaObject::invokeMethod(QCoreApplication::instance(), [state = state_] { state->runOldest(); },
                                  Qt::QueuedConnection);
    }

private:
    struct State {
        std::mutex mutex;
        std::deque<zp::Task> tasks;
        void runOldest() {
            zp::Task task;
            {
                std::lock_guard lock(mutex);
                if (tasks.empty()) return;
                task = std::move(tasks.front());
                tasks.pop_front();
            }
            zp::runTaskGuarded(task);
        }
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace

void installQtMainQueue() { zp::setMainQueueExecutor(std::make_shared<QtMainQueueExecutor>()); }

bool isMainThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void callOnMain(zp::Task task) {
    if (!task) return;
    if (isMainThread())
        zp::runTaskGuarded(task);
    else
        zp::dispatchOnMainQueue(std::move(task));
}

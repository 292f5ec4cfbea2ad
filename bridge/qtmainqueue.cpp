#include "bridge/qtmainqueue.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include <deque>
#include <memory>
#include <mutex>

namespace {

// Tasks wait in our own FIFO under a std::mutex; each posted event runs the oldest
// one. The order is ours, and the hand-over between threads goes through a lock
// that race checkers see (the event itself carries nothing).
struct TaskFifo {
    std::mutex mutex;
    std::deque<zp::Task> tasks;

    void push(zp::Task task) {
        std::lock_guard lock(mutex);
        tasks.push_back(std::move(task));
    }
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

TaskFifo& fifo() {
    static TaskFifo queue;
    return queue;
}

const QEvent::Type kRunTask = QEvent::Type(QEvent::registerEventType());

// Lives on the main thread and runs one task per event.
class TaskRunner final : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() != kRunTask) return QObject::event(e);
        fifo().runOldest();
        return true;
    }
};

class QtMainQueueExecutor final : public zp::MainQueueExecutor {
public:
    explicit QtMainQueueExecutor(TaskRunner* runner) : runner_(runner) {}
    void post(zp::Task task) override {
        fifo().push(std::move(task));
        QCoreApplication::postEvent(runner_, new QEvent(kRunTask));
    }

private:
    TaskRunner* runner_;
};

}  // namespace

void installQtMainQueue() {
    // One runner for the process, made on the main thread; it outlives every post.
    static TaskRunner* runner = new TaskRunner;
    zp::setMainQueueExecutor(std::make_shared<QtMainQueueExecutor>(runner));
}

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

// The main queue on the Qt event loop: engine work posted with dispatchOnMainQueue
// and the relay's messages share this one FIFO, so they keep the order they were
// posted in whichever thread posted them.
#pragma once

#include "engine/base/dispatch.h"

// Makes dispatchOnMainQueue post to the application's event loop. Call once on
// the main thread after the application object exists.
void installQtMainQueue();

// True on the thread that runs the application's event loop.
bool isMainThread();

// Runs task at once on the main thread, else queues it on the main queue.
void callOnMain(zp::Task task);

// The fence every kernel function runs in: the kernel lock, the session check,
// OCCT exceptions and signals turned into error codes, and the last-error record.
#pragma once

#include "kernel/session.h"

#include <Standard_ErrorHandler.hxx>
#include <Standard_Failure.hxx>

#include <cxxabi.h>

#include <exception>
#include <new>

namespace mk {

// Thrown inside a fenced call to end it with an error code.
struct Error {
    int code = 0;
    const char* argument = nullptr;
    int argumentNumber = 0;
    int entity = 0;
    int severity = pkx::severity::mild;
};

[[noreturn]] inline void fail(int code, const char* argument = nullptr, int argumentNumber = 0, int entity = 0) {
    throw Error{code, argument, argumentNumber, entity, pkx::severity::mild};
}

void recordError(const char* function, const Error& error);
// True once after PKX_SESSION_fail_next_call, or at the next call to the function
// named by PKX_SESSION_fail_next_call_to.
bool takeInjectedFailure(const char* function);
void armSignals();

enum class Needs { session, nothing };

template <class F> int fenced(const char* function, F&& body, Needs needs = Needs::session) {
    std::lock_guard<std::recursive_mutex> lock(Session::mutex());
    Session& session = Session::get();
    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    } depth(session.callDepth);
    Error error;
    try {
        if (needs == Needs::session && !session.started) fail(pkx::err::session_not_started);
        if (needs == Needs::session && takeInjectedFailure(function)) fail(pkx::err::modelling_failure);
        OCC_CATCH_SIGNALS
        body();
        // Between calls no record is half built: the moment to free dead tags.
        if (session.callDepth == 1) session.collectIfDue();
        return 0;
    } catch (const Error& e) {
        error = e;
    } catch (const Standard_Failure&) {
        error = Error{pkx::err::internal_failure, nullptr, 0, 0, pkx::severity::serious};
    } catch (const std::bad_alloc&) {
        error = Error{pkx::err::internal_failure, nullptr, 0, 0, pkx::severity::serious};
    } catch (const std::exception&) {
        error = Error{pkx::err::internal_failure, nullptr, 0, 0, pkx::severity::serious};
    } catch (abi::__forced_unwind&) {
        throw;  // a cancelled thread must finish unwinding
    } catch (...) {
        // A callback of the program (frustrum, graphical output) may throw anything.
        error = Error{pkx::err::internal_failure, nullptr, 0, 0, pkx::severity::serious};
    }
    recordError(function, error);
    return error.code;
}

// Output arrays made during a call, released again unless the call succeeds.
class OutArrays {
public:
    ~OutArrays() {
        for (void* p : arrays_) Session::get().release(p);
    }
    template <class T> T* add(const std::vector<T>& values) {
        T* p = Session::get().copyOut(values);
        if (p) arrays_.push_back(p);
        return p;
    }
    void keep() { arrays_.clear(); }

private:
    std::vector<void*> arrays_;
};

}  // namespace mk

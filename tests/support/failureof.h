// The text of the exception a call throws, checked against the kind expected.
#pragma once

#include <exception>
#include <string>

namespace zp::test {

template <class Error> std::string failureOf(auto&& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.what();
    } catch (const std::exception& e) {
        return std::string("wrong exception kind: ") + e.what();
    }
    return "no exception";
}

}  // namespace zp::test

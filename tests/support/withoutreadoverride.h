// A folder of mode 000 stops reads only for a process without the power to override
// file rights, which root has. For as long as this lives, the calling thread gives up
// that power (it keeps the right to take it back), so that such a folder forbids its
// reads as it would for any user.
#pragma once

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zp::test {

class WithoutReadOverride {
public:
    WithoutReadOverride() {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        header_.pid = 0;
        if (::syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        changed_ = ::syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~WithoutReadOverride() {
        if (changed_) {
            EXPECT_EQ(::syscall(SYS_capset, &header_, saved_), 0);
        }
    }
    WithoutReadOverride(WithoutReadOverride const&) = delete;
    WithoutReadOverride& operator=(WithoutReadOverride const&) = delete;

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool changed_ = false;
};

}  // namespace zp::test

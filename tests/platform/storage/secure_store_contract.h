#pragma once

#include "platform/storage/secure_store.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace velmora::test {

// One way to make an empty store; the contract tests run against each.
struct SecureStoreMaker {
    const char* name;
    std::function<std::unique_ptr<storage::SecureStore>()> make;
};

inline void PrintTo(const SecureStoreMaker& maker, std::ostream* out) {
    *out << maker.name;
}

class SecureStoreContract : public ::testing::TestWithParam<SecureStoreMaker> {
protected:
    void SetUp() override { store = GetParam().make(); }
    std::unique_ptr<storage::SecureStore> store;
};

inline std::string secureStoreMakerName(const ::testing::TestParamInfo<SecureStoreMaker>& info) {
    return info.param.name;
}

} // namespace velmora::test

#pragma once

#include <string>

namespace velmora::test {

// A school of the sample tables with one signed-in member.
struct SampleSchool {
    std::string id;
    std::string userId;
    std::string email;
    std::string password;
    std::string token; // access token of the member

    static SampleSchool create();
    // Adds a class (and returns its id) as the superuser.
    std::string addClass(const std::string& name, int level) const;
    std::string addStudent(const std::string& fullName, const std::string& classId,
                           const std::string& extraColumnsJson = "{}") const;
};

} // namespace velmora::test

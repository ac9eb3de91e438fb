#include "platform/gio/probe_target.h"

#include <gtest/gtest.h>

namespace brevolt::platform {
namespace {

struct Accepted {
  const char* url;
  ProbeTarget target;
};

class ProbeTargetAccepts : public testing::TestWithParam<Accepted> {};

TEST_P(ProbeTargetAccepts, YieldsHostAndPort) {
  const auto target = ParseProbeTarget(GetParam().url);
  ASSERT_TRUE(target.has_value());
  EXPECT_EQ(*target, GetParam().target);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, ProbeTargetAccepts,
    testing::Values(
        Accepted{"http://signup.example/posttobrevolt2.asp", {"signup.example", 80}},
        Accepted{"https://signup.example/posttobrevolt2.asp", {"signup.example", 443}},
        Accepted{"http://signup.example:8080/x", {"signup.example", 8080}},
        Accepted{"https://signup.example:80/", {"signup.example", 80}},
        Accepted{"HTTP://Signup.Example/", {"Signup.Example", 80}},
        Accepted{"http://127.0.0.1:65535", {"127.0.0.1", 65535}},
        Accepted{"http://[::1]:8080/posttobrevolt2.asp", {"::1", 8080}},
        Accepted{"https://[::1]/", {"::1", 443}},
        Accepted{"http://user:secret@host.example:81/", {"host.example", 81}},
        Accepted{"http://host.example:/", {"host.example", 80}},
        Accepted{"http://host.example/a?b=c#d", {"host.example", 80}}));

class ProbeTargetRefuses : public testing::TestWithParam<const char*> {};

TEST_P(ProbeTargetRefuses, Nothing) { EXPECT_FALSE(ParseProbeTarget(GetParam()).has_value()); }

INSTANTIATE_TEST_SUITE_P(Addresses, ProbeTargetRefuses,
                         testing::Values(nullptr, "", "not a url", "/posttobrevolt2.asp",
                                         "ftp://127.0.0.1/", "file:///etc/passwd",
                                         "mailto:a@b.example", "http:///nohost", "http:/nohost",
                                         "http:nohost", "http://127.0.0.1:99999/",
                                         "http://127.0.0.1:0/", "http://127.0.0.1:-1/",
                                         "http://127.0.0.1:8a/", "http://exa mple.com/",
                                         "http://%0d%0a.example/", "http://[::1/", "http://[zz]/"));

}  // namespace
}  // namespace brevolt::platform

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"

using namespace dt;

namespace {

std::vector<std::string>& Seen() {
    static std::vector<std::string> seen;
    return seen;
}

struct FirstService;
struct SecondService;

// As each service goes it notes which services its engine still finds.
template <class Self>
struct NotingService : EngineService {
    explicit NotingService(Engine& e) : engine(e) {}
    ~NotingService() override {
        Seen().push_back(std::string(Self::kName) + " sees" + (engine.FindService<FirstService>() ? " first" : "") +
                         (engine.FindService<SecondService>() ? " second" : ""));
    }
    Engine& engine;
};
struct FirstService : NotingService<FirstService> {
    static constexpr const char* kName = "first";
    using NotingService::NotingService;
};
struct SecondService : NotingService<SecondService> {
    static constexpr const char* kName = "second";
    using NotingService::NotingService;
};

} // namespace

// Each engine has its own services, made on first use and found afterwards; they go in reverse
// order of creation, each no longer finding itself nor those already gone.
TEST(ServicesTest, FoundPerEngineAndGoneInReverseOrder) {
    Seen().clear();
    {
        Engine a;
        EXPECT_EQ(a.FindService<SecondService>(), nullptr);
        SecondService& second = a.Service<SecondService>();
        FirstService& first = a.Service<FirstService>();
        EXPECT_EQ(a.FindService<SecondService>(), &second);
        EXPECT_EQ(&a.Service<FirstService>(), &first);
        {
            Engine b;   // a nested engine starts with none of them
            EXPECT_EQ(b.FindService<FirstService>(), nullptr);
            FirstService& other = b.Service<FirstService>();
            EXPECT_NE(&other, &first);
            EXPECT_EQ(b.FindService<SecondService>(), nullptr);
        }
        EXPECT_EQ(a.FindService<FirstService>(), &first);
    }
    const std::vector<std::string> expected = {"first sees", "first sees second", "second sees"};
    EXPECT_EQ(Seen(), expected);
}

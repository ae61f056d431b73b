// Template instances in scenes: expansion, overrides, added objects, nesting and their errors.
#include <cstdio>
#include <fstream>
#include <memory>

#include <unistd.h>

#include "tests/support/EngineFixture.h"

using namespace dt;
using namespace dt::test;

namespace {

// Builds small JSON scenes through SceneLoader, then compares the live objects, their probe fields
// and the reported errors with what the JSON asked for. The probe component gives overrides a
// string, a number and a required reference to change, and its target shows which object a "@"
// path was resolved to. Most tests share one set of templates, which Doc puts beside the objects a
// test supplies and Build loads into the fixture's engine. The rest go in by other doors: a
// template spawned at run time, a generated document that grows without end, and a file on disk
// that is only checked.
class InstanceProbe : public Behaviour {
public:
    std::string text;
    int32_t count = 0;
    Ref<SceneObject> target;
    static void Describe(TypeBuilder<InstanceProbe>& t) {
        t.Field("text", &InstanceProbe::text);
        t.Field("count", &InstanceProbe::count);
        // Required is what makes a strict build report a probe whose target is still null at the
        // end. Every probe in kTemplates therefore sets a target.
        t.Field("target", &InstanceProbe::target, Required);
    }
};
// The JSON names the component by the string "InstanceProbe", so the type has to be registered
// before a scene that uses it is built.
DT_REGISTER_COMPONENT(InstanceProbe)

// A sign whose probe points at its own post, and a street of two signs and a lamp.
const char* kTemplates = R"({
  "Sign": {"name": "Sign", "components": [{"type": "InstanceProbe", "text": "sign", "target": "@./Post"}],
           "children": [{"name": "Post"},
                        {"name": "Board", "components": [{"type": "InstanceProbe", "text": "board", "target": "@."}]}]},
  "Street": {"name": "Street", "children": [
      {"instance": "$Sign", "name": "SignA"},
      {"name": "Lamp"},
      {"instance": "$Sign", "name": "SignB",
       "overrides": {"Board:InstanceProbe.text": "inner", ":InstanceProbe.target": "@./Lamp"},
       "children": [{"name": "Arrow", "components": [{"type": "InstanceProbe", "target": "@./Lamp"}]}]}]},
  "Loop1": {"name": "L1", "children": [{"instance": "$Loop2"}]},
  "Loop2": {"name": "L2", "children": [{"instance": "$Loop1"}]},
  "Pair": {"name": "Pair", "components": [{"type": "InstanceProbe", "text": "first", "target": "@."},
                                          {"type": "InstanceProbe", "text": "second", "target": "@."}]},
  "Broken": {"name": "Broken", "components": [{"type": "InstanceProbe", "count": "x", "target": "@."}]}
})";

// The looping and broken templates go into every document made here. A build reports them only
// when an object uses them, so tests that expect no errors can share the set.
Json Doc(const std::string& objects) {
    return Json{{"format", 1}, {"objects", Json::parse(objects)}, {"templates", Json::parse(kTemplates)}};
}

// Lists direct children only, in sibling order, so comparing the result checks the order as well
// as the names. The object must not be null.
std::vector<std::string> ChildNames(SceneObject* o) {
    std::vector<std::string> names;
    for (Transform* t : o->GetTransform().Children()) names.push_back(t->Object().Name());
    return names;
}

// Passes a null object on as a null probe, so a Find that misses is not dereferenced here.
InstanceProbe* Probe(SceneObject* o) { return o ? o->GetComponent<InstanceProbe>() : nullptr; }

} // namespace

// Building twice in one test adds to the same engine, so a test that needs an empty scene in
// between calls ClearScene itself.
class InstanceTest : public EngineTest {
protected:
    // Returns the errors instead of failing on them, since many tests expect some. The document is
    // handed over in memory; "level.json" is only the name that errors carry in their file field.
    std::vector<DataError> Build(const std::string& objects, bool strict = false) {
        std::vector<DataError> errors;
        BuildOptions options;
        options.strict = strict;
        SceneLoader::BuildScene(*engine, Doc(objects), "level.json", errors, options);
        return errors;
    }
};

// Uses every kind of change on one instance of Street. The text of SignB's board is written three
// times on the way: "board" by Sign, "inner" by Street and "outer" here.
TEST_F(InstanceTest, ExpandsWithOverridesAndAddedObjectsInTreeOrder) {
    // An override key with a type, such as "SignB/Board:InstanceProbe.text", reaches a component
    // field; one without, such as "Lamp.active", reaches a property of the object. "enabled" works
    // on a component although the probe does not declare it.
    auto errors = Build(R"([{"instance": "$Street", "position": [1, 0, 0],
        "overrides": {"SignB/Board:InstanceProbe.text": "outer", "Lamp.active": false,
                      "SignA:InstanceProbe.count": 3, "SignA:InstanceProbe.enabled": false},
        "insertBefore": {"Lamp": [{"name": "Bench"}]}, "insertAfter": {"Lamp": [{"name": "Bin"}]},
        "add": {"SignA": [{"name": "Sticker"}]}, "children": [{"name": "End"}],
        "components": [{"type": "InstanceProbe", "text": "street", "target": "@Street/SignB"}]}])");
    // Each unexpected error becomes its own failure and the test goes on, so the messages appear
    // beside whatever they broke.
    for (const auto& e : errors) ADD_FAILURE() << e.ToString();

    SceneObject* street = Find("Street");
    ASSERT_NE(street, nullptr);
    // Bench and Bin land on either side of Lamp, while "children" of the instance go after all
    // that the template has. "add" does the same one level down, with Sticker after Post and
    // Board.
    EXPECT_EQ(ChildNames(street), (std::vector<std::string>{"SignA", "Bench", "Lamp", "Bin", "SignB", "End"}));
    EXPECT_EQ(ChildNames(Find("Street/SignA")), (std::vector<std::string>{"Post", "Board", "Sticker"}));
    // Objects are created in tree order, as if the expanded tree had been written out.
    std::vector<std::string> order;
    for (SceneObject* o : engine->Objects()) order.push_back(o->Path());
    // Depth first: Sticker, added inside SignA, comes before Bench, which is SignA's next sibling.
    EXPECT_EQ(order, (std::vector<std::string>{
                         "Street", "Street/SignA", "Street/SignA/Post", "Street/SignA/Board", "Street/SignA/Sticker",
                         "Street/Bench", "Street/Lamp", "Street/Bin", "Street/SignB", "Street/SignB/Post",
                         "Street/SignB/Board", "Street/SignB/Arrow", "Street/End"}));

    // "@./" is each instance's own root; overrides and objects that a template adds to an
    // instance inside it use the template's root.
    EXPECT_EQ(Probe(Find("Street/SignA"))->target.Get(), Find("Street/SignA/Post"));
    // A bare "@." is also the instance's root, not the object that holds the component: the probe
    // sits on Board and gets SignA.
    EXPECT_EQ(Probe(Find("Street/SignA/Board"))->target.Get(), Find("Street/SignA"));
    // Street's override replaced Sign's own "@./Post". Read from SignB, "./Lamp" would find
    // nothing, as the lamp is SignB's sibling.
    EXPECT_EQ(Probe(Find("Street/SignB"))->target.Get(), Find("Street/Lamp"));
    EXPECT_EQ(Probe(Find("Street/SignB/Arrow"))->target.Get(), Find("Street/Lamp"));
    // The outer instance's override wins over the inner one's.
    EXPECT_EQ(Probe(Find("Street/SignB/Board"))->text, "outer");
    // Both signs come from the same template, so this shows that changes to SignB do not leak into
    // SignA.
    EXPECT_EQ(Probe(Find("Street/SignA/Board"))->text, "board");
    EXPECT_EQ(Probe(Find("Street/SignA"))->count, 3);
    EXPECT_FALSE(Probe(Find("Street/SignA"))->Enabled());
    EXPECT_FALSE(Find("Street/Lamp")->ActiveSelf());
    EXPECT_FLOAT_EQ(street->GetTransform().Position().x, 1.0f);
    // The root that holds this probe is created before SignB, so the reference can only be
    // resolved once the later objects exist.
    EXPECT_EQ(Probe(street)->target.Get(), Find("Street/SignB"));
}

// Indexes count from 0. Pair has two probes, so [1] is the second and [2] is out of range, which
// gives an error but still leaves the instance in place.
TEST_F(InstanceTest, AnIndexPicksOneOfSeveralComponentsOfAType) {
    auto errors = Build(R"([{"instance": "$Pair", "overrides": {":InstanceProbe[1].text": "changed"}},
                            {"instance": "$Pair", "name": "Two", "overrides": {":InstanceProbe[2].text": "x"}}])");
    // The second instance is renamed to "Two", so "Pair" can only mean the first one.
    auto probes = Find("Pair")->GetComponents<InstanceProbe>();
    ASSERT_EQ(probes.size(), 2u);
    EXPECT_EQ(probes[0]->text, "first");
    EXPECT_EQ(probes[1]->text, "changed");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message, "'Two' of template '$Pair' has no InstanceProbe[2]");
}

TEST_F(InstanceTest, ASpawnedTemplateWithInstancesPointsInsideEachCopy) {
    auto doc = std::make_shared<const Json>(Doc("[]"));
    // The aliasing shared_ptr points at the Street node but shares ownership of the whole
    // document, so the node cannot outlive its storage. Street uses $Sign, which is defined
    // elsewhere in that document, hence the document itself as the last member.
    SpawnTemplate tpl{"Street", std::shared_ptr<const Json>(doc, &doc->at("templates").at("Street")), "level.json",
                      "/templates/Street", doc};
    SceneObject* a = engine->Instantiate(tpl, {0, 0, 0}, Quaternion(1, 0, 0, 0), nullptr);
    SceneObject* b = engine->Instantiate(tpl, {5, 0, 0}, Quaternion(1, 0, 0, 0), nullptr);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(Errors(), 0);
    // Looks up below the given root, because both copies hold the same names and a search of the
    // whole scene could land in the wrong one.
    auto at = [](SceneObject* root, const char* path) { return &root->GetTransform().Find(path)->Object(); };
    EXPECT_EQ(Probe(at(a, "SignB"))->target.Get(), at(a, "Lamp"));
    EXPECT_EQ(Probe(at(b, "SignA"))->target.Get(), at(b, "SignA/Post"));
}

TEST_F(InstanceTest, ProblemsNameTheFileAndPointerOfWhatIsWrong) {
    // The pointer must match exactly; the message only has to contain the given text.
    struct Case {
        const char* objects;
        const char* pointer;
        const char* message;
    };
    // Faults in the instance point into /objects, faults in a template's body into /templates. A
    // "/" inside a key is written "~1" in a JSON pointer, so "Board/Ghost" ends as "Board~1Ghost".
    // The last case uses $Broken twice and still expects a single error.
    const Case cases[] = {
        {R"([{"instance": "$Sign", "overrides": {"Nope:InstanceProbe.text": "x"}}])",
         "/objects/0/overrides/Nope:InstanceProbe.text", "no object 'Nope' in template '$Sign'"},
        {R"([{"instance": "$Sign", "overrides": {"Post:InstanceProbe.text": "x"}}])",
         "/objects/0/overrides/Post:InstanceProbe.text", "'Post' of template '$Sign' has no InstanceProbe"},
        {R"([{"instance": "$Sign", "overrides": {":InstanceProbe.colour": 1}}])",
         "/objects/0/overrides/:InstanceProbe.colour", "unknown field 'colour' of InstanceProbe"},
        {R"([{"instance": "$Sign", "overrides": {":InstanceProbe.count": "three"}}])",
         "/objects/0/overrides/:InstanceProbe.count", "expected a whole number, got a string"},
        {R"([{"instance": "$Sign", "overrides": {"Post.size": 1}}])",
         "/objects/0/overrides/Post.size", "'size' is not an object property"},
        {R"([{"instance": "$Sign", "overrides": {"Post": 1}}])",
         "/objects/0/overrides/Post", "an override key is \"Path:Type.field\""},
        {R"([{"instance": "$Sign", "overrides": {":InstanceProbe[x].text": 1}}])",
         "/objects/0/overrides/:InstanceProbe[x].text", "a component index is \"Type[n]\""},
        {R"([{"instance": "$Sign", "add": {"Nowhere": [{}]}}])",
         "/objects/0/add/Nowhere", "no object 'Nowhere' in template '$Sign'"},
        {R"([{"instance": "$Sign", "insertAfter": {"Board/Ghost": [{}]}}])",
         "/objects/0/insertAfter/Board~1Ghost", "no object 'Board/Ghost' in template '$Sign'"},
        {R"([{"instance": "$Missing"}])", "/objects/0/instance", "no template named 'Missing'"},
        {R"([{"instance": "Sign"}])", "/objects/0/instance", "\"instance\" must name a template as \"$Name\""},
        {R"([{"instance": "$Sign", "colour": 1}])", "/objects/0/colour", "unknown key 'colour' of an instance"},
        {R"([{"instance": "$Sign", "overrides": {":InstanceProbe.target": "@./Post"}}])",
         "/objects/0/overrides/:InstanceProbe.target", "only allowed inside a template"},
        {R"([{"instance": "$Loop1"}])", "/templates/Loop2/children/0/instance",
         "template cycle: $Loop1 -> $Loop2 -> $Loop1"},
        {R"([{"instance": "$Broken"}, {"instance": "$Broken", "name": "Again"}])",
         "/templates/Broken/components/0/count", "expected a whole number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.objects);
        engine->ClearScene();
        auto errors = Build(c.objects);
        // Exactly one, so a fault must not set off further errors. If there are more, the second
        // is printed to show what followed.
        ASSERT_EQ(errors.size(), 1u) << (errors.size() > 1 ? errors[1].ToString() : "");
        EXPECT_EQ(errors[0].file, "level.json");
        EXPECT_EQ(errors[0].pointer, c.pointer);
        EXPECT_NE(errors[0].message.find(c.message), std::string::npos) << errors[0].message;
    }
    // What an error stops is that one change: the rest of the instance is built.
    engine->ClearScene();
    Build(R"([{"instance": "$Sign", "overrides": {"Nope.active": false, "Post.active": false}}])");
    ASSERT_NE(Find("Sign/Post"), nullptr);
    EXPECT_FALSE(Find("Sign/Post")->ActiveSelf());
}

// No template here leads back to itself, so there is no cycle to detect and only the object limit
// can end the expansion.
TEST_F(InstanceTest, TemplatesThatMultiplyStopAtTheObjectLimit) {
    // Each level holds two of the next: 2^20 objects if nothing stopped it.
    Json templates = Json::object();
    for (int i = 0; i < 20; ++i)
        templates["T" + std::to_string(i)] = {{"name", "N"}, {"children", Json::array({{{"instance", "$T" + std::to_string(i + 1)}},
                                                                                       {{"instance", "$T" + std::to_string(i + 1)}}})}};
    // Ends the chain: the last pass of the loop, i = 19, refers to T20.
    templates["T20"] = {{"name", "Leaf"}};
    Json doc{{"format", 1}, {"objects", Json::array({{{"instance", "$T0"}}})}, {"templates", templates}};
    std::vector<DataError> errors;
    BuildOptions options;
    options.maxObjects = 1000;
    SceneLoader::BuildScene(*engine, doc, "level.json", errors, options);
    EXPECT_LE(engine->Objects().size(), 1000u);
    ASSERT_FALSE(errors.empty());
    // Only the first error is compared, as other branches may be cut off too.
    EXPECT_EQ(errors[0].message, "not expanded: the scene has reached 1000 objects");
}

// Fixed points Board's target at a scene object and passes; Cleared sets it to null and is the one
// error. The pointer leads to Board's probe in the template (child 1 of Sign), so the object path
// in the message is what tells the instances apart.
TEST_F(InstanceTest, RequiredFieldsAreCheckedAfterTheOverrides) {
    const char* objects = R"([{"name": "Unset", "children": [
        {"instance": "$Sign", "name": "Fixed", "overrides": {"Board:InstanceProbe.target": "@Unset"}},
        {"instance": "$Sign", "name": "Cleared", "overrides": {"Board:InstanceProbe.target": null}}]}])";
    auto errors = Build(objects, true);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].pointer, "/templates/Sign/children/1/components/0");
    EXPECT_NE(errors[0].message.find("'target' of InstanceProbe on 'Unset/Cleared/Board' is not set"),
              std::string::npos);
}

TEST(InstanceCheckTest, CheckReportsAFaultInAnInstancedTemplateOnce) {
    // The process id keeps test runs that share a temp directory from writing the same file.
    const std::string file = ::testing::TempDir() + "instance-check-" + std::to_string(::getpid()) + ".json";
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before Check reads it.
    std::ofstream(file) << Json{{"format", 1},
                                {"objects", Json::parse(R"([{"instance": "$Broken"}, {"instance": "$Broken", "name": "B2"},
                                                            {"instance": "$Sign", "overrides": {"Post.activ": true}}])")},
                                {"templates", Json::parse(kTemplates)}}
                                .dump();
    auto errors = SceneLoader::Check(file);
    std::remove(file.c_str());
    std::vector<std::string> texts;
    // Joined into one list, so the comparison covers the number and order of the errors too:
    // objects first, then templates.
    for (const auto& e : errors) texts.push_back(e.pointer + ": " + e.message);
    // The cycle between Loop1 and Loop2 is found when each is checked on its own.
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "/objects/2/overrides/Post.activ: 'activ' is not an object property (active, tag, position, "
                         "rotation, scale) and names no component type",
                         "/templates/Broken/components/0/count: field 'count' of InstanceProbe: expected a whole number, got a string",
                         "/templates/Loop1/children/0/instance: template cycle: $Loop2 -> $Loop1 -> $Loop2",
                         "/templates/Loop2/children/0/instance: template cycle: $Loop1 -> $Loop2 -> $Loop1"}));
}

// The shared helpers: counting labels, the game's generator and shuffle, colour and geometry helpers,
// and tweens that move or turn an object in another object's frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/SceneObject.h"
#include "engine/ui/Label.h"
#include "support/EngineFixture.h"
#include "util/ExtensionTools.h"

namespace {

using engine::Quat;
using engine::Rgba;
using engine::Vec3;
using skerry::ExtensionTools;

// The tolerance applies to each axis by itself, not to the distance between the points. The checks
// are non-fatal, so one call can report several wrong axes, and `what` names the table row they
// belong to.
void ExpectVecNear(Vec3 actual, Vec3 expected, float tolerance, const std::string& what = "") {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// Alpha has a tighter tolerance than the colour channels: those go through hue arithmetic and pick
// up rounding, while alpha is expected to come out as a plain 1.
void ExpectColorNear(Rgba actual, Rgba expected, const std::string& what) {
    EXPECT_NEAR(actual.r, expected.r, 1e-4) << what;
    EXPECT_NEAR(actual.g, expected.g, 1e-4) << what;
    EXPECT_NEAR(actual.b, expected.b, 1e-4) << what;
    EXPECT_NEAR(actual.a, expected.a, 1e-6) << what;
}

// ---- counting labels

class ExtensionToolsLabelTest : public skerry_test::EngineFixture {
protected:
    void SetUp() override {
        // The base set-up has to come first, because E() is used right after it. The label belongs
        // to the created object; the fixture just keeps a pointer to it.
        EngineFixture::SetUp();
        label = &E().CreateObject("Coins").AddComponent<engine::Label>();
    }
    // Steps until no tween runs (at most `limit` frames) and returns the text after every step.
    std::vector<std::string> RunOut(int limit = 120) {
        std::vector<std::string> seen;
        // The text is taken after the step, so the frame that ends the last tween is included and
        // the size of the result is the number of frames the count took. The limit keeps a tween
        // that does not end from hanging the test; the check below then reports it.
        for (int i = 0; i < limit && E().Tweens().ActiveCount() > 0; ++i) {
            Step();
            seen.push_back(label->Text);
        }
        EXPECT_EQ(E().Tweens().ActiveCount(), 0) << "still counting after " << limit << " frames";
        return seen;
    }
    // Checks every text is a plain decimal integer and returns the numbers.
    static std::vector<int> Numbers(const std::vector<std::string>& texts) {
        // The whole text must match, so leading zeros, a plus sign, decimals and padding are
        // rejected: "7" and "-7" pass, "07" and "7.0" do not.
        static const std::regex plain("-?(0|[1-9][0-9]*)");
        std::vector<int> out;
        for (const auto& t : texts) {
            EXPECT_TRUE(std::regex_match(t, plain)) << "\"" << t << "\"";
            // The check above is non-fatal, so a text with no leading number still gets here and
            // makes stoi throw, which also fails the test.
            out.push_back(std::stoi(t));
        }
        return out;
    }

    engine::Label* label = nullptr;
};

TEST_F(ExtensionToolsLabelTest, CountsFromTheShownNumberThroughEveryIntegerToTheTarget) {
    struct Case {
        const char* shown;
        int to;
    };
    // The cases cover counting down, crossing zero, counting up among negatives and leaving zero
    // downwards. The distances are just 7 or 8, so that fifteen steps are enough to show each
    // integer; a longer count would skip some.
    for (Case c : {Case{"30", 22}, Case{"3", -4}, Case{"-10", -2}, Case{"0", -7}}) {
        SCOPED_TRACE(std::string(c.shown) + " -> " + std::to_string(c.to));
        label->Text = c.shown;
        int from = std::stoi(c.shown);
        engine::Tween& tween = ExtensionTools::AnimateNumberLabel(c.to, *label, 0.5f);
        // The reference is read before any frame runs, since RunOut takes the tween to its end and
        // a finished tween leaves the service.
        EXPECT_TRUE(tween.IsPlaying());
        std::vector<std::string> texts = RunOut();
        EXPECT_EQ(texts.size(), 15u);  // 0.5 s at 30 frames a second
        EXPECT_EQ(label->Text, std::to_string(c.to));
        std::vector<int> values = Numbers(texts);
        // Monotonic towards the target, never past either end, and no integer skipped.
        int step = c.to < from ? -1 : 1;
        int previous = from;
        std::set<int> distinct;
        for (int v : values) {
            // Multiplying by the direction lets one comparison serve both ways. For 30 to 22 the
            // step is -1: 29 after 30 gives (-1) * (-1) = 1 and passes, while 31 after 30 gives -1
            // and fails. Repeating a number gives 0, which is allowed.
            EXPECT_TRUE((v - previous) * step >= 0) << v << " after " << previous;
            EXPECT_TRUE((v - from) * step >= 0 && (c.to - v) * step >= 0) << v;
            previous = v;
            distinct.insert(v);
        }
        // Both ends are left out: the start may already be gone by the first step, and the target
        // was checked above. For 30 to 22 this looks for 29 down to 23.
        for (int v = from + step; v != c.to; v += step)
            EXPECT_EQ(distinct.count(v), 1u) << "never showed " << v;
    }
}

TEST_F(ExtensionToolsLabelTest, TextThatIsNoNumberShowsTheTargetFromTheFirstStep) {
    // A number with trailing or leading letters must not be read in part: "12a" does not count
    // from 12. The last text is all digits but too large for a 32-bit int, so it has to be treated
    // like the others rather than throw or wrap.
    for (const char* shown : {"", "abc", "12a", "x12", "99999999999"}) {
        SCOPED_TRACE(std::string("\"") + shown + "\"");
        label->Text = shown;
        ExtensionTools::AnimateNumberLabel(5, *label, 0.5f);
        std::vector<std::string> texts = RunOut();
        ASSERT_FALSE(texts.empty());
        for (const auto& t : texts) EXPECT_EQ(t, "5");
    }
}

TEST_F(ExtensionToolsLabelTest, ExplicitStartIgnoresTheShownText) {
    label->Text = "not a number";
    ExtensionTools::AnimateNumberLabel(100, 104, *label, 0.5f);
    Step();
    int first = std::stoi(label->Text);  // one step into an eased count of four
    EXPECT_GE(first, 100);
    EXPECT_LE(first, 101);
    RunOut();
    EXPECT_EQ(label->Text, "104");
}

TEST_F(ExtensionToolsLabelTest, OverlappingCountsLeaveTheLastStartedTarget) {
    label->Text = "0";
    ExtensionTools::AnimateNumberLabel(100, *label, 0.5f);
    Step(5);
    int shown = std::stoi(label->Text);
    // Five of fifteen steps would give 33 in a linear count. More than 50 needs an ease that is
    // fast at the start; a quadratic ease-out gives 1 - (10/15)^2, about 0.56. The second count
    // below relies on this, since it must run downwards to 50.
    ASSERT_GT(shown, 50);
    ASSERT_LT(shown, 100);

    // The second count starts from what the label shows, not from the first count's target.
    ExtensionTools::AnimateNumberLabel(50, *label, 0.5f);
    Step();
    int next = std::stoi(label->Text);
    // Both tweens ran in this frame. The first alone would have raised the number, so a value no
    // higher than before shows that the second one's text is what remains.
    EXPECT_LE(next, shown);
    EXPECT_GE(next, 50);

    // The first count ends nine frames later; the second keeps the label, and ends five frames after.
    Step(8);
    // The first count has now run 5 + 1 + 8 = 14 of its 15 steps and the second 9.
    EXPECT_EQ(E().Tweens().ActiveCount(), 2);
    Step();
    EXPECT_EQ(E().Tweens().ActiveCount(), 1);
    // This was the frame in which the first count reached its own target of 100, the likeliest
    // moment for it to overwrite the label.
    EXPECT_NE(label->Text, "100");
    EXPECT_EQ(RunOut().size(), 5u);
    EXPECT_EQ(label->Text, "50");
}

// ---- the game's generator

// The generator is the run's: each test's engine has its own.
class ExtensionToolsRandomTest : public skerry_test::EngineFixture {};

TEST_F(ExtensionToolsRandomTest, ShuffleKeepsEveryElementAndRepeatsForASeed) {
    std::vector<std::string> source;
    for (int i = 0; i < 50; ++i) source.push_back("item" + std::to_string(i));

    // Seeding again before each shuffle is what makes the runs comparable, as a shuffle draws from
    // the shared generator and moves it on.
    ExtensionTools::s_rng->Seed(42);
    auto a = ExtensionTools::Shuffle(source);
    ExtensionTools::s_rng->Seed(42);
    auto b = ExtensionTools::Shuffle(source);
    ExtensionTools::s_rng->Seed(43);
    auto c = ExtensionTools::Shuffle(source);

    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // With fixed seeds these inequalities give the same answer on each run, and with fifty
    // elements an accidental match is practically impossible.
    EXPECT_NE(a, source);
    for (auto* shuffled : {&a, &c}) {
        // Comparing sorted copies catches a lost element as well as a doubled one. The source
        // needs sorting too, because as text "item10" comes before "item2".
        auto sorted = *shuffled;
        auto expected = source;
        std::sort(sorted.begin(), sorted.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(sorted, expected);
    }
    EXPECT_TRUE(ExtensionTools::Shuffle(std::vector<int>{}).empty());
    EXPECT_EQ(ExtensionTools::Shuffle(std::vector<int>{7}), std::vector<int>{7});
}

TEST_F(ExtensionToolsRandomTest, NextFloatStaysInItsRange) {
    // A fixed seed keeps the average check below from failing now and then by chance.
    ExtensionTools::s_rng->Seed(3);
    double sum = 0;
    for (int i = 0; i < 4000; ++i) {
        float f = ExtensionTools::NextFloat();
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);
        sum += f;
        float g = ExtensionTools::NextFloat(-2, 6);
        ASSERT_GE(g, -2.0f);
        ASSERT_LT(g, 6.0f);
    }
    // The mean of 4000 even draws from 0 to 1 has a standard deviation of about 0.29 / 63 =
    // 0.0046, so 0.03 leaves wide room while still catching a lopsided generator.
    EXPECT_NEAR(sum / 4000, 0.5, 0.03);
}

// ---- colours

TEST(ExtensionToolsColorTest, FlatGradientHoldsEachColourUpToItsKey) {
    EXPECT_FALSE(ExtensionTools::CreateFlatGradient({}).has_value());

    const Rgba red{1, 0, 0, 1}, blue{0, 0, 1, 0.4f}, green{0, 1, 0, 0.7f};
    auto two = ExtensionTools::CreateFlatGradient({red, blue});
    ASSERT_TRUE(two.has_value());
    ASSERT_EQ(two->ColorKeys.size(), 2u);
    ASSERT_EQ(two->AlphaKeys.size(), 2u);
    // Key i of n sits at (i + 1) / n, the end of its band and not the start: two colours give 0.5
    // and 1, three give 1/3, 2/3 and 1. The alpha keys use the same times.
    EXPECT_FLOAT_EQ(two->ColorKeys[0].Time, 0.5f);
    EXPECT_FLOAT_EQ(two->ColorKeys[1].Time, 1.0f);
    EXPECT_FLOAT_EQ(two->AlphaKeys[0].Time, 0.5f);
    EXPECT_FLOAT_EQ(two->AlphaKeys[1].Time, 1.0f);
    EXPECT_FLOAT_EQ(two->AlphaKeys[1].Alpha, 0.4f);

    auto three = ExtensionTools::CreateFlatGradient({red, blue, green});
    ASSERT_TRUE(three.has_value());
    struct Case {
        const skerry::ColorGradient* gradient;
        float t;
        Rgba expected;
    };
    // A key's own time still belongs to its colour, so 0.5 is red and 0.51 is blue. With three
    // colours, 0.34 and 0.66 lie just inside the middle band and 0.67 just past it.
    const Case cases[] = {
        {&*two, 0.0f, red},      {&*two, 0.25f, red},    {&*two, 0.5f, red},     {&*two, 0.51f, blue},
        {&*two, 1.0f, blue},     {&*three, 0.3f, red},   {&*three, 0.34f, blue}, {&*three, 0.66f, blue},
        {&*three, 0.67f, green}, {&*three, 1.0f, green},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("t = " + std::to_string(c.t));
        Rgba got = c.gradient->Evaluate(c.t);
        EXPECT_EQ(got, c.expected);  // fixed mode: no blending at all
    }
}

TEST(ExtensionToolsColorTest, MiddleColorGoesHalfwayAlongTheShorterHueArc) {
    // Fully saturated, full value colours at a hue in degrees.
    auto hue = [](float degrees) {
        // The hue circle is cut into six sectors of 60 degrees, in each of which one channel is
        // full, one is zero and x ramps between them. For 350, h6 is 5.83 and x is 1 - |1.83 - 1|
        // = 0.17, which gives (1, 0, 0.17) in the last sector.
        float h6 = degrees / 60.0f;
        float x = 1 - std::fabs(std::fmod(h6, 2.0f) - 1);
        switch (static_cast<int>(h6) % 6) {
            case 0:
                return Rgba{1, x, 0, 1};
            case 1:
                return Rgba{x, 1, 0, 1};
            case 2:
                return Rgba{0, 1, x, 1};
            case 3:
                return Rgba{0, x, 1, 1};
            case 4:
                return Rgba{x, 0, 1, 1};
            default:
                return Rgba{1, 0, x, 1};
        }
    };
    struct Case {
        const char* what;
        Rgba a, b, expected;
    };
    // Worked through for red and grey: saturations 1 and 0 average to 0.5, values 1 and 0.5 to
    // 0.75. At hue 0 that is red 0.75 and the other two channels 0.75 * (1 - 0.5) = 0.375. For 300
    // and 40 the short way is +100 degrees, so half of it lands on 350.
    const Case cases[] = {
        {"350 and 10 meet at 0, not 180", hue(350), hue(10), hue(0)},
        {"10 and 350 likewise", hue(10), hue(350), hue(0)},
        {"0 and 60 give 30", hue(0), hue(60), hue(30)},
        {"120 and 240 give 180", hue(120), hue(240), hue(180)},
        {"300 and 40 cross 0 to 350", hue(300), hue(40), hue(350)},
        // Exactly opposite: the difference counts as +180, so the way round depends on the order.
        {"0 then 180 goes up to 90", hue(0), hue(180), hue(90)},
        {"180 then 0 goes up to 270", hue(180), hue(0), hue(270)},
        // Grey has no hue (0): saturation and value are averaged, alpha is always 1.
        {"red and grey", Rgba{1, 0, 0, 0.2f}, Rgba{0.5f, 0.5f, 0.5f, 0.3f}, Rgba{0.75f, 0.375f, 0.375f, 1}},
        {"black and white", Rgba{0, 0, 0, 0}, Rgba{1, 1, 1, 0}, Rgba{0.5f, 0.5f, 0.5f, 1}},
    };
    for (const Case& c : cases) ExpectColorNear(ExtensionTools::MiddleColor(c.a, c.b), c.expected, c.what);
}

// ---- geometry

TEST(ExtensionToolsGeometryTest, DistanceToSegmentClampsToItsEnds) {
    const Vec3 a{0, 0, 0}, b{4, 0, 0};
    struct Case {
        const char* what;
        Vec3 point, a, b;
        float expected;
    };
    // The two points beyond the ends are 4 away from the endless line but 5 from the nearest end
    // (a 3-4-5 triangle), so they fail if the projection is not clamped. Equal ends give a segment
    // of length zero, where a plain projection would divide by zero; the result must be the
    // distance to that point, as in 3, 4, 12 giving 13.
    const Case cases[] = {
        {"beside the middle", {2, 3, 0}, a, b, 3},
        {"on the segment", {1, 0, 0}, a, b, 0},
        {"past b", {7, 4, 0}, a, b, 5},
        {"before a", {-3, 0, 4}, a, b, 5},
        {"a equals b", {3, 4, 12}, {0, 0, 0}, {0, 0, 0}, 13},
        {"a equals b elsewhere", {1, 1, 1}, {1, 1, 4}, {1, 1, 4}, 3},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ExtensionTools::DistancePointToSegment(c.point, c.a, c.b), c.expected, 1e-5) << c.what;
    ExpectVecNear(ExtensionTools::GetMidPoint({-2, 4, 6}, {4, 0, 1}), {1, 2, 3.5f}, 1e-6f, "midpoint");
}

TEST(ExtensionToolsGeometryTest, ClampMagnitudeAndDirectionTo) {
    struct Clamp {
        const char* what;
        Vec3 v;
        float max;
        Vec3 expected;
    };
    const Clamp clamps[] = {
        {"shorter stays", {1, 2, 2}, 5, {1, 2, 2}},
        {"equal stays", {3, 0, 4}, 5, {3, 0, 4}},
        {"longer is scaled", {6, 0, 8}, 5, {3, 0, 4}},
        {"zero stays", {0, 0, 0}, 0, {0, 0, 0}},
        // Above a tiny limit: lengths at or below 0.00001 give zero, longer ones are scaled.
        {"tiny vector gives zero", {0.000008f, 0, 0}, 0.000001f, {0, 0, 0}},
        {"small vector is scaled", {0.00002f, 0, 0}, 0.000001f, {0.000001f, 0, 0}},
    };
    // The tolerance has to be far below the smallest expected length, 0.000001, or a zero result
    // would pass for the scaled one. For components such as 3 and 4, where neighbouring floats are
    // more than 1e-7 apart, it amounts to an exact match.
    for (const Clamp& c : clamps)
        ExpectVecNear(ExtensionTools::ClampMagnitude(c.v, c.max), c.expected, 1e-9f, c.what);
    ExpectVecNear(ExtensionTools::ClampMagnitude({6, 0, 8}, 5), {3, 0, 4}, 1e-6f, "scaled");

    struct Direction {
        const char* what;
        Vec3 from, to, expected;
    };
    // A distance at or below 0.00001 has no direction and gives zero instead of a division by
    // almost nothing. Just above it the result has full length: 0.00002 along -z becomes (0, 0,
    // -1).
    const Direction directions[] = {
        {"3-4-5", {1, 1, 1}, {4, 5, 1}, {0.6f, 0.8f, 0}},
        {"same point", {2, 2, 2}, {2, 2, 2}, {0, 0, 0}},
        {"within the threshold", {0, 0, 0}, {0, 0.000008f, 0}, {0, 0, 0}},
        {"just past it", {0, 0, 0}, {0, 0, -0.00002f}, {0, 0, -1}},
    };
    for (const Direction& d : directions)
        ExpectVecNear(ExtensionTools::DirectionTo(d.from, d.to), d.expected, 1e-6f, d.what);
}

// ---- moving and turning in another object's frame

class ExtensionToolsFollowTest : public skerry_test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The tests do not parent one object to the other, so any following they see comes from
        // the tween.
        obj = &E().CreateObject("Mover");
        target = &E().CreateObject("Target");
    }
    engine::SceneObject* obj = nullptr;
    engine::SceneObject* target = nullptr;
};

TEST_F(ExtensionToolsFollowTest, MoveFollowsAMovingTargetAndEndsAtItsOffset) {
    obj->SetPosition({0, 0, 0});
    target->SetPosition({10, 0, 0});
    const Vec3 offset{0, 1, -2};
    // The tween is held through a Ref because it is looked at again after it has finished, when a
    // plain reference would point to an object that is gone.
    engine::Ref<engine::Tween> tween(&ExtensionTools::MoveInTargetLocalSpace(*obj, *target, offset, 1.0f));
    EXPECT_TRUE(tween->IsPlaying());

    // The offset from the target eases from (-10, 0, 0) to `offset` whatever the target does.
    const Vec3 startOffset{-10, 0, 0};
    for (int i = 1; i <= 30; ++i) {
        // The first step takes the start offset; the target moves before each later one.
        if (i > 1) target->SetPosition(target->Position() + Vec3{0.5f, 0.25f, 0});
        // The target has to move before the step: the tween places the object from the target's
        // position at that moment, so a move afterwards would leave the object behind by that
        // amount.
        Step();
        if (i == 15) {
            // Half the time with the default ease (OutQuad) is three quarters of the way.
            ExpectVecNear(obj->Position() - target->Position(), Vec3::Lerp(startOffset, offset, 0.75f), 1e-4f,
                          "halfway");
        }
    }
    ExpectVecNear(obj->Position(), target->Position() + offset, 1e-4f, "end");
    // Twenty-nine moves were made, as the first step had none: 10 + 29 * 0.5 = 24.5 and 29 * 0.25
    // = 7.25.
    ExpectVecNear(target->Position(), {24.5f, 7.25f, 0}, 1e-4f, "target moved");
    EXPECT_FALSE(tween);  // finished and gone from the service
    Vec3 final = obj->Position();
    target->SetPosition({-5, -5, -5});
    Step(3);
    // Exact equality is right here, since a finished tween must not write the position at all,
    // however far the target jumps.
    EXPECT_EQ(obj->Position(), final);
}

TEST_F(ExtensionToolsFollowTest, MoveOnXKeepsYAndZ) {
    obj->SetPosition({0, 5, 7});
    target->SetPosition({2, -1, -1});
    ExtensionTools::MoveInTargetLocalSpaceX(*obj, *target, 3.0f, 0.5f);
    for (int i = 0; i < 15; ++i) {
        // The target moves on all three axes, so a tween that also carried over y or z would show
        // up at once. On x it ends at 2 + 15 = 17, which puts the object at 20.
        target->SetPosition(target->Position() + Vec3{1, 1, 1});
        Step();
        EXPECT_EQ(obj->Position().y, 5.0f);
        EXPECT_EQ(obj->Position().z, 7.0f);
    }
    EXPECT_NEAR(obj->Position().x, target->Position().x + 3.0f, 1e-4);
    EXPECT_EQ(E().Tweens().ActiveCount(), 0);
}

TEST_F(ExtensionToolsFollowTest, TweensBelongToTheMovedObject) {
    ExtensionTools::MoveInTargetLocalSpace(*obj, *target, {1, 0, 0}, 1.0f);
    ExtensionTools::MoveInTargetLocalSpaceX(*obj, *target, 1.0f, 1.0f);
    ExtensionTools::RotateQuaternionLocalSpace(*obj, *target, Quat::AngleAxis(30, {0, 1, 0}), 1.0f);
    // Killing by the target goes first: had the tweens been tied to it, they would be counted here
    // and missing from the next line.
    EXPECT_EQ(E().Tweens().KillAll(target), 0);
    EXPECT_EQ(E().Tweens().KillAll(obj), 3);
}

TEST_F(ExtensionToolsFollowTest, LosingTheTargetLeavesTheObjectWhereItIs) {
    obj->SetPosition({0, 0, 0});
    target->SetPosition({10, 0, 0});
    ExtensionTools::MoveInTargetLocalSpace(*obj, *target, {0, 0, 0}, 1.0f);
    Step(10);
    engine::Ref<engine::SceneObject> watch(target);
    target->Destroy();
    Step();  // destruction happens at the end of this frame
    ASSERT_EQ(watch.Get(), nullptr);
    Vec3 reached = obj->Position();
    // Being strictly between start and target shows that the tween had begun to move the object
    // and was not yet done, so the standstill checked below means something.
    EXPECT_GT(reached.x, 0.0f);
    EXPECT_LT(reached.x, 10.0f);
    // Thirty frames are more than the tween had left, so one that went on with the last known
    // target would have carried the object to x = 10 by now.
    Step(30);
    EXPECT_EQ(obj->Position(), reached);
}

TEST_F(ExtensionToolsFollowTest, RotateEndsAtTheTargetsTurnTimesTheEndValue) {
    target->SetRotation(Quat::AngleAxis(90, {0, 1, 0}));
    const Quat end = Quat::AngleAxis(45, {1, 0, 0});
    ExtensionTools::RotateQuaternionLocalSpace(*obj, *target, end, 0.5f);
    Step(8);
    // Turning the target after 8 of the 15 steps tells a tween that reads the target's rotation as
    // it goes from one that took it once at the start.
    target->SetRotation(Quat::AngleAxis(-60, {0, 0, 1}));  // the target turns mid-way
    Step(7);
    EXPECT_EQ(E().Tweens().ActiveCount(), 0);
    // The order of the product matters: the end value is a turn within the target's frame, so the
    // target's rotation stands on the left. Swapped, these two turns about different axes would
    // give another result.
    Quat want = target->Rotation() * end;
    Quat got = obj->Rotation();
    // q and -q are the same turn.
    float dot = want.x * got.x + want.y * got.y + want.z * got.z + want.w * got.w;
    // For unit quaternions the dot product is the cosine of half the angle between the two turns,
    // so a size of 1 means they agree.
    EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-5);
}

}  // namespace

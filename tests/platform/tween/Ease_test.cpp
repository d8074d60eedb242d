// Easing kinds and keyframe curves.
#include "platform/tween/Ease.h"

#include <gtest/gtest.h>

#include "platform/tween/AnimationCurve.h"

namespace platform {
namespace {

// Pins down the easing formulas and the keyframe curves with computed values. EaseValue turns a
// progress from 0 to 1 into an eased one; its optional third argument is the overshoot or
// amplitude and its fourth the period of the elastic kinds. Ease::Unset is resolved through a
// process-wide default kind, the one piece of shared state here. AnimationCurve interpolates
// between time-sorted keys and holds the end values outside them.
TEST(EaseTest, EveryKindStartsAtZeroAndEndsAtOne) {
    // Walks the numeric values, so the enumerators from Linear to InOutBounce must stay
    // contiguous; a kind inserted between them is covered without a change here.
    for (int i = static_cast<int>(Ease::Linear); i <= static_cast<int>(Ease::InOutBounce); ++i) {
        const Ease e = static_cast<Ease>(i);
        SCOPED_TRACE(std::string(EaseName(e)));
        EXPECT_NEAR(EaseValue(e, 0.0f), 0.0f, 1e-4f);
        EXPECT_NEAR(EaseValue(e, 1.0f), 1.0f, 1e-4f);
        EXPECT_EQ(EaseFromName(EaseName(e)), e);
    }
    EXPECT_EQ(EaseFromName("NoSuchEase"), std::nullopt);
}

TEST(EaseTest, KnownValues) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // A few of these by hand: OutQuad is 1 - (1 - 0.5)^2 = 0.75, InOutQuad is 2 * 0.25^2 = 0.125,
    // InExpo is 2^(10 * (0.5 - 1)) = 0.03125. OutBounce first touches 1 at t = 1 / 2.75.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},       {Ease::InQuad, 0.5f, 0.25f},     {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f}, {Ease::InCubic, 0.5f, 0.125f},   {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InQuart, 0.5f, 0.0625f},   {Ease::InQuint, 0.5f, 0.03125f}, {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::OutSine, 1.0f / 3, 0.5f},  {Ease::InExpo, 0.5f, 0.03125f},  {Ease::InOutCirc, 0.5f, 0.5f},
        {Ease::OutBounce, 1.0f / 2.75f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(EaseName(c.ease)) + " at " + std::to_string(c.t));
        EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-4f);
    }
}

TEST(EaseTest, BackAndElasticOvershootBounceStaysInside) {
    float maxBack = 0, minInBack = 0, maxElastic = 0, minBounce = 1, maxBounce = 0;
    // Samples 0.01 to 0.99; the exact ends are covered by the first test.
    for (int i = 1; i < 100; ++i) {
        const float t = i / 100.0f;
        maxBack = std::max(maxBack, EaseValue(Ease::OutBack, t));
        minInBack = std::min(minInBack, EaseValue(Ease::InBack, t));
        maxElastic = std::max(maxElastic, EaseValue(Ease::OutElastic, t));
        minBounce = std::min(minBounce, EaseValue(Ease::OutBounce, t));
        maxBounce = std::max(maxBounce, EaseValue(Ease::OutBounce, t));
    }
    EXPECT_NEAR(maxBack, 1.1f, 0.01f) << "the usual 10% overshoot";
    EXPECT_LT(minInBack, -0.09f);
    EXPECT_GT(maxElastic, 1.1f);
    EXPECT_GE(minBounce, 0.0f);
    EXPECT_LE(maxBounce, 1.0f + 1e-5f);
    // At t = 0.6 the default overshoot gives about 1.099 and 3 gives about 1.224.
    EXPECT_GT(EaseValue(Ease::OutBack, 0.6f, 3.0f), EaseValue(Ease::OutBack, 0.6f)) << "overshoot is adjustable";
}

// The elastic kinds at amplitudes other than 1 too (the tweens' default amplitude is the Back
// overshoot, 1.70158), against values of the usual formulas.
TEST(EaseTest, ElasticKindsFollowTheirOwnFormulasAtEveryAmplitude) {
    struct Case {
        Ease ease;
        float amplitude;
        float t;
        float expected;
    };
    // At amplitude 1 the two halves of InOutElastic mirror each other: 0.0434 + 0.9566 = 1. At the
    // default amplitude they do not (0.3824 + 1.2955 = 1.6779), so one half cannot be derived from
    // the other.
    const Case cases[] = {
        {Ease::InElastic, 1.0f, 0.9f, -0.25f},         {Ease::InElastic, 1.0f, 0.6f, -0.0313f},
        {Ease::InElastic, kDefaultOvershoot, 0.9f, 0.3461f}, {Ease::InElastic, kDefaultOvershoot, 0.6f, 0.0433f},
        {Ease::InElastic, 2.5f, 0.9f, 0.7422f},        {Ease::InElastic, 0.5f, 0.9f, -0.25f},  // below 1 counts as 1
        {Ease::OutElastic, 1.0f, 0.1f, 1.25f},         {Ease::OutElastic, kDefaultOvershoot, 0.1f, 1.8461f},
        {Ease::OutElastic, 2.5f, 0.4f, 1.1553f},
        {Ease::InOutElastic, 1.0f, 0.45f, 0.0434f},    {Ease::InOutElastic, 1.0f, 0.55f, 0.9566f},
        {Ease::InOutElastic, kDefaultOvershoot, 0.45f, 0.3824f}, {Ease::InOutElastic, kDefaultOvershoot, 0.55f, 1.2955f},
        {Ease::InOutElastic, 2.5f, 0.2f, 0.0116f},     {Ease::InOutElastic, 2.5f, 0.8f, 1.0194f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(EaseName(c.ease)) + " amplitude " + std::to_string(c.amplitude) + " at " +
                     std::to_string(c.t));
        EXPECT_NEAR(EaseValue(c.ease, c.t, c.amplitude), c.expected, 2e-4f);
        // The raw InElastic formula leaves about 0.0005 at t = 0 with amplitude 1, more than this
        // tolerance, so the ends need exact handling.
        EXPECT_NEAR(EaseValue(c.ease, 0.0f, c.amplitude), 0.0f, 1e-6f);
        EXPECT_NEAR(EaseValue(c.ease, 1.0f, c.amplitude), 1.0f, 1e-6f);
    }
    // Doubling the usual period of 0.3 flips the sign: the same point is -0.25 in the table above.
    EXPECT_NEAR(EaseValue(Ease::InElastic, 0.9f, 1.0f, 0.6f), 0.25f, 2e-4f) << "the period is honoured";
}

TEST(EaseTest, UnsetUsesTheDefaultKind) {
    EXPECT_EQ(DefaultEase(), Ease::OutQuad);
    EXPECT_FLOAT_EQ(EaseValue(Ease::Unset, 0.5f), 0.75f);
    // This changes the default for the whole process, so it is put back below; other tests count
    // on OutQuad.
    SetDefaultEase(Ease::Linear);
    EXPECT_FLOAT_EQ(EaseValue(Ease::Unset, 0.5f), 0.5f);
    SetDefaultEase(Ease::OutQuad);
}

TEST(AnimationCurveTest, EvaluatesHermiteSegmentsAndClampsOutside) {
    // The arguments are start time, start value, end time, end value: a slope of 2, held at 0
    // before the first key and at 4 after the last.
    const AnimationCurve line = AnimationCurve::Linear(0, 0, 2, 4);
    EXPECT_FLOAT_EQ(line.Evaluate(0.5f), 1.0f);
    EXPECT_FLOAT_EQ(line.Evaluate(-1.0f), 0.0f);
    EXPECT_FLOAT_EQ(line.Evaluate(3.0f), 4.0f);

    const AnimationCurve s = AnimationCurve::EaseInOut(0, 0, 1, 1);
    EXPECT_FLOAT_EQ(s.Evaluate(0.5f), 0.5f);
    EXPECT_LT(s.Evaluate(0.1f), 0.1f) << "flat start";
    EXPECT_GT(s.Evaluate(0.9f), 0.9f) << "flat end";

    // Three keys given out of order; the middle one is a peak with flat tangents.
    AnimationCurve peak({Keyframe{1, 0, 0, 0}, Keyframe{0, 0, 0, 0}, Keyframe{0.5f, 2, 0, 0}});
    EXPECT_FLOAT_EQ(peak.Evaluate(0.5f), 2.0f);
    // With flat tangents at both keys the midpoint in time is also the midpoint in value, half of
    // 2.
    EXPECT_FLOAT_EQ(peak.Evaluate(0.25f), 1.0f);
    // The result is the index in time order: the keys are now at 0, 0.5, 0.75 and 1.
    EXPECT_EQ(peak.AddKey(0.75f, 1.0f), 2);
    EXPECT_EQ(peak.length(), 4);
    EXPECT_EQ(peak.AddKey(0.75f, 3.0f), 2) << "a key at the same time is replaced";
    EXPECT_FLOAT_EQ(peak.Evaluate(0.75f), 3.0f);

    // A curve without keys yields 0.
    EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(0.3f), 0.0f);
}

}  // namespace
}  // namespace platform

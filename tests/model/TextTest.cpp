// SPDX-License-Identifier: GPL-3.0-or-later
#include "TwoByTwo.h"
#include "model/Netz.h"
#include "platform/NumberText.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace ormasto {
namespace {

class Texts : public ::testing::Test {
protected:
    void TearDown() override { SetDecimalSeparator(U'.'); }
};

TEST_F(Texts, StateOfANewThreeByTwo) {
    Net net(3, 2);
    const std::string text = net.StateText();
    EXPECT_EQ(text, " -1 -1 -1\r\n -1 -1 -1\r\n");
    EXPECT_EQ(text.size(), 22u);
    net.ToggleNeuron(2, 1);
    EXPECT_EQ(net.StateText(), " -1 1 -1\r\n -1 -1 -1\r\n");
}

TEST_F(Texts, PatternRowsAndColumns) {
    Net net(2, 2);
    net.InitPatterns(1);
    EXPECT_EQ(net.PatternText(0), " -1 -1\r\n -1 -1\r\n");
    net.ToggleNeuron(1, 2);
    net.StorePattern(0);
    EXPECT_EQ(net.PatternText(0), " -1 -1\r\n 1 -1\r\n");
    EXPECT_THROW(net.PatternText(1), std::out_of_range);
}

TEST_F(Texts, WeightsShowTheStrictlyLowerTriangle) {
    const Net net = TwoByTwoLearned();
    EXPECT_EQ(net.WeightText(), " 0 0 0 0\r\n 0 0 0 0\r\n 0 -0.5 0 0\r\n -0.5 0 0 0\r\n");
    SetDecimalSeparator(U',');
    EXPECT_EQ(net.WeightText(), " 0 0 0 0\r\n 0 0 0 0\r\n 0 -0,5 0 0\r\n -0,5 0 0 0\r\n");
}

/* Whoever waits for the text may give up: a cancel already set stops it before its first line,
   for learned weights and for weights set one by one; one left unset changes nothing. */
TEST_F(Texts, ACancelledWeightTextStopsAtALineEnd) {
    Net learned = TwoByTwoLearned();
    Net set = TwoByTwoLearned();
    set.SetWeight(0, 3, 0.25);
    std::atomic<bool> cancel{false};
    for (const Net* net : {&learned, &set}) {
        cancel = false;
        EXPECT_EQ(net->WeightText(&cancel), net->WeightText());
        cancel = true;
        EXPECT_EQ(net->WeightText(&cancel), "");
    }
}

TEST_F(Texts, WeightsOfAThird) {
    SetDecimalSeparator(U',');
    Net net(3, 3);
    net.InitPatterns(3);
    net.LearnWeights();
    const std::string text = net.WeightText();
    const std::string third = "0," + std::string(15, '3');
    const std::string line2 = " " + third + " " + third + " 0 0 0 0 0 0 0\r\n";
    const std::size_t start = text.find("\r\n", text.find("\r\n") + 2) + 2;
    EXPECT_EQ(text.substr(start, line2.size()), line2);
    EXPECT_EQ(text.substr(0, 20), " 0 0 0 0 0 0 0 0 0\r\n");
}

/* Learned weights of a network large enough to hold them as codes, under separators of one
   and of two bytes: the size is the text's, exactly. */
TEST_F(Texts, WeightTextSizeOfLearnedWeightsIsExact) {
    Net net(33, 32);
    net.InitPatterns(3);
    for (int i = 0; i < net.NeuronCount(); i += 3)
        net.SetNeuron(net.IndexToX(i), net.IndexToY(i), 1);
    net.StorePattern(1);
    net.LearnWeights();
    for (char32_t separator : {U'.', U'\u066B'}) {
        SetDecimalSeparator(separator);
        EXPECT_EQ(net.WeightTextSize(), net.WeightText().size());
    }
}

/* Weights held as doubles make the size an upper bound; the longest texts must fit in it. */
TEST_F(Texts, WeightTextSizeBoundsAnyWeight) {
    SetDecimalSeparator(U'\U0001D7D8'); // four bytes of UTF-8
    Net net(2, 2);
    for (int j = 1; j < 4; ++j)
        net.SetWeight(0, j, -1.23456789012345e-300);
    net.SetWeight(2, 3, -0.000123456789012345);
    const std::string text = net.WeightText();
    EXPECT_NE(text.find("-1\xF0\x9D\x9F\x98"
                        "23456789012345E-300"),
              std::string::npos);
    EXPECT_GE(net.WeightTextSize(), text.size());
}

} // namespace
} // namespace ormasto

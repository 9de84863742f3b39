#include "model/Netz.h"
#include "platform/NumberText.h"

#include <gtest/gtest.h>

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
    Net net(2, 2);
    net.InitPatterns(2);
    net.ToggleNeuron(1, 1);
    net.ToggleNeuron(2, 1);
    net.StorePattern(0);
    net.ToggleNeuron(2, 1);
    net.ToggleNeuron(1, 2);
    net.StorePattern(1);
    net.LearnWeights();
    EXPECT_EQ(net.WeightText(), " 0 0 0 0\r\n 0 0 0 0\r\n 0 -0.5 0 0\r\n -0.5 0 0 0\r\n");
    SetDecimalSeparator(U',');
    EXPECT_EQ(net.WeightText(), " 0 0 0 0\r\n 0 0 0 0\r\n 0 -0,5 0 0\r\n -0,5 0 0 0\r\n");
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

} // namespace
} // namespace ormasto

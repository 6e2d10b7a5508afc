/* How a number that the host gives as text is read: leading white space
 * skipped, an optional sign, the digits up to the first other character,
 * and held at the 32-bit limits instead of wrapping. The free-inventory
 * figure and the stack counts carry the text to the report. */
#include "trade_fixture.h"

using test::TradeTest;

namespace {

class NumberReading : public TradeTest {
protected:
    /* The report line that starts with prefix, or "(none)". */
    std::string Line(const std::string& prefix)
    {
        for (const std::string& line : Chat())
            if (line.rfind(prefix, 0) == 0)
                return line.substr(prefix.size());
        return "(none)";
    }
    void Close()
    {
        sim::CancelTrade(W());
        Frame();
    }
};

TEST_F(NumberReading, TextsAsTheFreeInventoryFigure)
{
    struct Case {
        const char* text;
        const char* read;
    } cases[] = {
        {"12", "12"},         {" 12", "12"},         {"\t12", "12"},          {" \t\n\v\f\r7", "7"},
        {"+5", "5"},          {"-3", "-3"},          {"12abc", "12"},         {"abc", "0"},
        {"NULL", "0"},        {"", "0"},             {"- 5", "0"},            {"+-5", "0"},
        {"1 2", "1"},         {"90", "90"},          {"109", "109"},          {"00042", "42"},
        {"2147483647", "2147483647"},   {"2147483648", "2147483647"},   {"4294967301", "2147483647"},
        {"-2147483648", "-2147483648"}, {"-2147483649", "-2147483648"}, {"-4294967297", "-2147483648"},
        {"99999999999999999999", "2147483647"}, {"-99999999999999999999", "-2147483648"},
    };
    Configure("");
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.text)));
        Open("Bob");
        sim::SetValue("${Me.FreeInventory}", c.text);
        Decide();
        EXPECT_EQ(Line("Inventory Slots Available: "), c.read);
        Close();
    }
}

TEST_F(NumberReading, StackSumsAreHeldAtTheLimits)
{
    struct Case {
        const char* first;
        const char* second;
        const char* received;
    } cases[] = {
        {"2147483647", "1", "2147483647"},
        {"-2147483648", "-1", "-2147483648"},
        {"-2147483648", "-2147483648", "-2147483648"},
        {"-5", "3", "-2"},
    };
    Configure("");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " + " + c.second);
        Open("Bob");
        Put(9, "Arrow", true, 1, 20);
        Put(10, "Arrow", true, 1, 20);
        sim::SetValue("${InvSlot[trade9].Item.Stack}", c.first);
        sim::SetValue("${InvSlot[trade10].Item.Stack}", c.second);
        Decide();
        EXPECT_EQ(Line("  Received: "), c.received);
        Close();
    }
}

} /* namespace */

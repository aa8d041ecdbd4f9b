#include "controller/device/link/devicedata.h"

#include <gtest/gtest.h>

namespace yrk
{
namespace
{

struct IdnCase
{
    const char* text;
    int result;
    // The fields after parsing a text into an identity that held OLD,M0,1,1.
    const char* fields;
};

TEST(DeviceData, ParseIdnNeedsFourFieldsAndNumericSerialAndFirmware)
{
    const IdnCase cases[] = {
        {"YRK,VXM240,12345,3.091", 0, "YRK,VXM240,12345,3.091"},
        {"a,b,1,2,", 0, "a,b,1,2"},      // a trailing comma adds no field
        {",b,1,2", 0, ",b,1,2"},         // a leading comma: empty manufacturer
        {"a,,1,2", 0, "a,,1,2"},         // an empty field before others counts
        {"a,b, 1,2", 0, "a,b, 1,2"},     // leading blank in a number is fine
        {"a,b,1 ,2", -1, "a,b,1 ,2"},    // a trailing blank is not
        {"a,b,abc,2", -1, "a,b,abc,2"},  // stored, but not valid
        {"a,b,1,", -1, "OLD,M0,1,1"},    // three fields
        {"a,b,1", -1, "OLD,M0,1,1"},     // three fields
        {"a,b,1,2,3", -1, "OLD,M0,1,1"}, // five fields
        {"", -1, "OLD,M0,1,1"},
        {"a,b,1,1e999", -1, "a,b,1,1e999"}, // out of range
    };
    for (const IdnCase& c : cases)
    {
        DeviceData d;
        ASSERT_EQ(d.SetIdn("OLD,M0,1,1"), 0);
        EXPECT_EQ(d.ParseIdn(c.text), c.result) << c.text;
        EXPECT_EQ(d.GetIdnString(), c.fields) << c.text;
        EXPECT_TRUE(d.IsValid()) << "ParseIdn leaves the valid flag alone: " << c.text;
        EXPECT_EQ(d.SetIdn(c.text), c.result) << c.text;
        EXPECT_EQ(d.IsValid(), c.result == 0) << c.text;
    }
}

TEST(DeviceData, ConstructorsAndPortParameters)
{
    const DeviceData fromIdn("YRK,VXM12,777,1.5");
    EXPECT_TRUE(fromIdn.IsValid());
    EXPECT_EQ(fromIdn.GetModel(), "VXM12");
    EXPECT_EQ(fromIdn.GetInterfaceType(), INTERFACE_NONE);

    const DeviceData serial("YRK,VXM240,12345,3.091", "COM3", 38400, INTERFACE_SERIAL);
    EXPECT_EQ(serial.ToString(), "YRK, VXM240, 12345, 3.091 0 COM3 38400");
    EXPECT_EQ(serial.GetBaudRate(), 38400);
    EXPECT_EQ(serial.GetPrimaryAddress(), -1);
    EXPECT_EQ(serial.GetPortParameter(), 38400);

    for (int type : {INTERFACE_GPIB, INTERFACE_GPIB_BUFFERED})
    {
        const DeviceData gpib(type, "gpib0", 5);
        EXPECT_FALSE(gpib.IsValid());
        EXPECT_EQ(gpib.GetPrimaryAddress(), 5);
        EXPECT_EQ(gpib.GetBaudRate(), -1);
        EXPECT_EQ(gpib.GetPortParameter(), 5);
    }

    DeviceData d("YRK,VXM360,9,2.0");
    EXPECT_EQ(d.SetInterface(INTERFACE_SERIAL, "/tmp/ttyX", 115200), 0);
    EXPECT_EQ(d.SetPortParameter(57600), 0);
    EXPECT_TRUE(d.IsValid());
    EXPECT_EQ(d.GetIdnString(), "YRK,VXM360,9,2.0");
    EXPECT_EQ(d.GetBaudRate(), 57600);

    DeviceData copy;
    copy = d;
    EXPECT_EQ(copy.ToString(), d.ToString());
    EXPECT_TRUE(copy.IsValid());
    copy.Invalidate();
    EXPECT_FALSE(copy.IsValid());
    EXPECT_TRUE(d.IsValid());
}

TEST(DeviceDataArray, HoldsSeparateCopies)
{
    DeviceData d("YRK,VXM240,1,1.0", "gpib0", 5, INTERFACE_GPIB);
    DeviceDataArray a;
    a.Add(d, 0);
    EXPECT_TRUE(a.IsEmpty());
    a.Add(d, 3);
    ASSERT_EQ(a.GetCount(), 3u);
    a[1].SetPortParameter(7);
    EXPECT_EQ(a[0].GetPortParameter(), 5);
    EXPECT_EQ(a[1].GetPortParameter(), 7);

    DeviceDataArray b(a);
    b[0].Invalidate();
    EXPECT_TRUE(a[0].IsValid());
    EXPECT_EQ(b[1].GetPortParameter(), 7);
    b = b;
    EXPECT_EQ(b.GetCount(), 3u);
    b.RemoveAt(0);
    EXPECT_EQ(b.GetCount(), 2u);
    EXPECT_EQ(a.GetCount(), 3u);
}

TEST(TextToInt, AcceptsOnlyWholeUnsignedDecimalNumbers)
{
    const std::pair<const char*, int> good[] = {{"0", 0}, {"42", 42}, {"2147483647", 2147483647}};
    for (const auto& [text, expected] : good)
    {
        int v = -1;
        EXPECT_TRUE(TextToInt(text, v)) << text;
        EXPECT_EQ(v, expected);
    }
    for (const char* text :
         {"", "-1", "+1", " 1", "1 ", "12a", "0x10", "2147483648", "99999999999"})
    {
        int v = 7;
        EXPECT_FALSE(TextToInt(text, v)) << text;
        EXPECT_EQ(v, 7) << text;
    }
}

// An identity answered as text or, by an instrument left in the binary output format, as
// definite-length blocks: the first answer's text either way; a block cut short is no identity.
TEST(IdentityText, TheFirstAnswerAsTextOrAsTheContentsOfItsBlock)
{
    const std::pair<const char*, const char*> cases[] = {
        {"YRK,VXM12,123456,3.132", "YRK,VXM12,123456,3.132"},
        {"YRK,VXM12,123456,3.132;YRK,VXM12,123456,3.132", "YRK,VXM12,123456,3.132"},
        {"#222YRK,VXM12,123456,3.132", "YRK,VXM12,123456,3.132"},
        {"#222YRK,VXM12,123456,3.132#222YRK,VXM12,123456,3.132", "YRK,VXM12,123456,3.132"},
        // Several blocks of one line, a ";" inside a block kept: only the length counts.
        {"#15a;b,c#15d,e,f", "a;b,c"},
        {"#3021YRK,VXM240,4711,2.120", "YRK,VXM240,4711,2.120"},
        {"#222YRK,VXM12,12345", ""},
        {"#2", ""},
        {"#2x1abc", ""},
        // Not a block header: the text as it stands.
        {"#0YRK,VXM12,1,2", "#0YRK,VXM12,1,2"},
        {"", ""},
    };
    for (const auto& [line, expected] : cases)
        EXPECT_EQ(IdentityText(line), expected) << line;
    DeviceData found;
    EXPECT_EQ(found.SetIdn(IdentityText("#222YRK,VXM12,123456,3.132")), 0);
    EXPECT_EQ(found.GetModel(), "VXM12");
}

TEST(DeleteAllItems, DeletesThroughTheVirtualDestructor)
{
    static int destroyed = 0;
    struct Counted : DeviceData
    {
        ~Counted() override { ++destroyed; }
    };
    std::vector<DeviceData*> items{new Counted, new Counted};
    DeleteAllItems(items);
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(items[0], nullptr);
}

} // namespace
} // namespace yrk

#include "platform/hid_report_descriptor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace keydeck {
namespace {

// The descriptors in tests/data/hid also seed the parser's fuzz target.
std::vector<uint8_t> Descriptor(const char* name) {
    std::ifstream in(std::filesystem::path(KEYDECK_TEST_DATA_DIR) / "hid" / name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

TEST(HidReportDescriptor, SplitsTopLevelCollectionsWithTheirReportLengths) {
    // The keyboard's own layout: a vendor collection with feature and output
    // report 7, then a keyboard collection with input report 1.
    const auto bytes = Descriptor("keyboard_two_collections.bin");
    ASSERT_EQ(bytes.size(), 58u);
    const auto collections = ParseHidReportDescriptor(bytes);
    ASSERT_EQ(collections.size(), 2u);
    EXPECT_EQ(collections[0].caps, (HidCapabilities{0x01, 0xFF00, 0, 8, 8}));
    EXPECT_EQ(collections[0].reportIds, std::vector<uint8_t>{7});
    EXPECT_EQ(collections[1].caps, (HidCapabilities{0x06, 0x01, 8, 0, 0}));
    EXPECT_EQ(collections[1].reportIds, std::vector<uint8_t>{1});
}

TEST(HidReportDescriptor, NestedCollectionsBelongToTheirTopLevelOne) {
    const auto mouse = Descriptor("mouse_nested_collection.bin");
    ASSERT_EQ(mouse.size(), 18u);
    const auto collections = ParseHidReportDescriptor(mouse);
    ASSERT_EQ(collections.size(), 1u);
    EXPECT_EQ(collections[0].caps, (HidCapabilities{0x02, 0x01, 4, 0, 0}));
}

TEST(HidReportDescriptor, ExtendedUsageAndTruncationAreSafe) {
    const uint8_t extended[] = {0x0B, 0x01, 0x00, 0x0C, 0x00, 0xA1, 0x01, 0x75, 0x10, 0x95};
    const auto collections = ParseHidReportDescriptor(extended);
    ASSERT_EQ(collections.size(), 1u);
    EXPECT_EQ(collections[0].caps.usagePage, 0x0C);
    EXPECT_EQ(collections[0].caps.usage, 0x01);
    EXPECT_TRUE(ParseHidReportDescriptor({}).empty());
    const uint8_t longItem[] = {0xFE, 0x40};
    EXPECT_TRUE(ParseHidReportDescriptor(longItem).empty());
}

TEST(HidReportDescriptor, HugeReportsSaturateInsteadOfWrapping) {
    // Report size and count 2^31 each, four inputs: 2^64 bits, which a 64-bit
    // sum wraps around to 0; the length must stay the largest there is.
    const uint8_t huge[] = {0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x77, 0x00, 0x00,
                            0x00, 0x80, 0x97, 0x00, 0x00, 0x00, 0x80, 0x81, 0x02,
                            0x81, 0x02, 0x81, 0x02, 0x81, 0x02, 0xC0};
    const auto collections = ParseHidReportDescriptor(huge);
    ASSERT_EQ(collections.size(), 1u);
    EXPECT_EQ(collections[0].caps.inputReportByteLength, 0xFFFF);
}

}  // namespace
}  // namespace keydeck

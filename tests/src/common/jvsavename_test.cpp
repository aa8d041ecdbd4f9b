// The name a save dialog hands back, completed by the filter chosen: every wildcard the programs'
// save dialogs use, names typed with and without their extension, folders with dots, the
// "all files" filter and filters the index does not name.
#include "src/common/jvsavename.h"

#include <gtest/gtest.h>

using namespace yrk;

namespace
{

const char* const kRecording = "VXM recording (*.jvr)|*.jvr";
const char* const kImages = "Image files (*.bmp;*.png;*.jpg)|*.bmp;*.png;*.jpg|Bitmap files "
                            "(*.bmp)|*.bmp|PNG files (*.png)|*.png|JPG files (*.jpg)|*.jpg";
const char* const kMotor = "Scp file (*.scp)|*.scp|All files (*.*)|*.*";

} // namespace

TEST(JVSaveName, ANameWithoutExtensionGetsTheChosenFiltersOne)
{
    struct Case
    {
        const char* path;
        const char* wildcard;
        int filter;
        const char* completed;
    };
    const Case cases[] = {
        {"/data/run1", kRecording, 0, "/data/run1.jvr"},
        {"/data/run1.", kRecording, 0, "/data/run1.jvr"},
        {"/data/run1.jvr", kRecording, 0, "/data/run1.jvr"},
        // An extension of its own is the user's choice (the export tells which it takes).
        {"/data/run1export.dat", "CSV files(*.csv)|*.csv", 0, "/data/run1export.dat"},
        {"/data/run1export", "CSV files(*.csv)|*.csv", 0, "/data/run1export.csv"},
        {"/data/RUN.JVR", kRecording, 0, "/data/RUN.JVR"},
        // A dot in a folder's name is no extension of the file.
        {"/data/bench.d/run1", kRecording, 0, "/data/bench.d/run1.jvr"},
        {"run1", kRecording, 0, "run1.jvr"},
        // Several patterns: the first; each filter its own.
        {"/data/plot", kImages, 0, "/data/plot.bmp"},
        {"/data/plot", kImages, 2, "/data/plot.png"},
        {"/data/plot", kImages, 3, "/data/plot.jpg"},
        // All files: nothing to add.
        {"/data/motor", kMotor, 0, "/data/motor.scp"},
        {"/data/motor", kMotor, 1, "/data/motor"},
        // A filter the index does not name, and no filter at all.
        {"/data/run1", kRecording, 1, "/data/run1"},
        {"/data/run1", kRecording, -1, "/data/run1"},
        {"/data/run1", "", 0, "/data/run1"},
        // Nothing chosen, and a folder: as they are.
        {"", kRecording, 0, ""},
        {"/data/", kRecording, 0, "/data/"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(JVWithFilterExtension(c.path, c.wildcard, c.filter), c.completed)
            << c.path << " with filter " << c.filter << " of " << c.wildcard;
    }
}

TEST(JVSaveName, ADefaultExtensionNamesTheFilterThatHoldsIt)
{
    EXPECT_EQ(JVFilterIndexOf(kImages, ".png"), 0) << "the first filter holds it too";
    EXPECT_EQ(JVFilterIndexOf(kImages, "jpg"), 0);
    EXPECT_EQ(JVFilterIndexOf("PNG files (*.png)|*.png|JPG files (*.jpg)|*.jpg", ".JPG"), 1);
    EXPECT_EQ(JVFilterIndexOf(kRecording, ".jvs"), 0) << "none holds it: the first";
    EXPECT_EQ(JVFilterIndexOf(kRecording, ""), 0);
    EXPECT_EQ(JVFilterExtension(kMotor, 1), "");
    EXPECT_EQ(JVFilterExtension("Odd (*.j?r)|*.j?r", 0), "");
}

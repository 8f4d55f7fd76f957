#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <fstream>
#include <string>

#include "platform/text.h"
#include "ui/framework/resource_index.h"

namespace keydeck {
namespace {

QByteArray Picture(const char* format) {
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return bytes;
}

void Write(const std::filesystem::path& path, const QByteArray& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.constData(), bytes.size());
}

// The folder's index: the UI definition and `files`, one <file> line each.
void WriteIndex(const std::filesystem::path& root, const std::string& files) {
    Write(root / "index.xml",
          QByteArray::fromStdString(
              "<resources><file type=\"UIDEF\" name=\"XML_INIT\" path=\"uidef/init.xml\"/>" +
              files + "</resources>"));
    Write(root / "uidef" / "init.xml", "<uidef/>");
}

// A resource folder of the test's own.
class ResourceImages : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    QTemporaryDir dir_;
    const std::filesystem::path root_ = PathFromUtf8(dir_.path().toStdString());
};

TEST_F(ResourceImages, APictureLoadsWhateverItsFileNameSays) {
    WriteIndex(root_, R"(
        <file type="main" name="named" path="named.png"/>
        <file type="main" name="upper" path="upper.PNG"/>
        <file type="main" name="misnamed" path="misnamed.jpg"/>
        <file type="main" name="unnamed" path="unnamed"/>
        <file type="main" name="broken" path="broken.png"/>)");
    for (const char* name : {"named.png", "upper.PNG", "misnamed.jpg", "unnamed"})
        Write(root_ / name, Picture("PNG"));
    Write(root_ / "broken.png", "not a picture");
    ResourceIndex resources;
    resources.Load(root_);

    for (const auto name : {u"main:named", u"main:upper", u"main:misnamed", u"main:unnamed"}) {
        const QPixmap pixmap = resources.Image(name);
        EXPECT_EQ(pixmap.size(), QSize(3, 2)) << QString::fromUtf16(name).toStdString();
    }
    EXPECT_TRUE(resources.Image(u"main:broken").isNull());
    EXPECT_TRUE(resources.Image(u"main:absent").isNull());
    // The quick check reads the header as the suffix names it.
    for (const auto name : {u"main:named", u"main:upper", u"main:misnamed"})
        EXPECT_EQ(resources.ImageSize(name), QSize(3, 2)) << QString::fromUtf16(name).toStdString();
    EXPECT_EQ(resources.ImageSize(u"main:broken"), std::nullopt);
    EXPECT_EQ(resources.ImageSize(u"main:absent"), std::nullopt);
}

TEST_F(ResourceImages, APrefetchedPictureIsTheSamePictureAndIsTakenOnce) {
    WriteIndex(root_, R"(
        <file type="main" name="seen" path="seen.png"/>
        <file type="main" name="broken" path="broken.png"/>)");
    QImage translucent(40, 30, QImage::Format_ARGB32);
    translucent.fill(QColor(10, 200, 30, 128));
    translucent.setPixelColor(5, 7, QColor(250, 0, 0, 255));
    ASSERT_TRUE(translucent.save(QString::fromStdString(PathToUtf8(root_ / "seen.png"))));
    Write(root_ / "broken.png", "not a picture");
    ResourceIndex resources;
    resources.Load(root_);

    const QImage direct = resources.Image(u"main:seen").toImage();
    EXPECT_FALSE(resources.IsPrefetched(u"main:seen"));
    for (const auto name : {u"main:seen", u"main:broken", u"main:absent"}) resources.Prefetch(name);
    EXPECT_TRUE(resources.IsPrefetched(u"main:seen"));
    const QImage prefetched = resources.Image(u"MAIN:Seen").toImage();
    ASSERT_FALSE(prefetched.isNull());
    EXPECT_EQ(prefetched.convertToFormat(QImage::Format_ARGB32),
              direct.convertToFormat(QImage::Format_ARGB32));
    EXPECT_EQ(prefetched.pixelColor(5, 7), QColor(250, 0, 0, 255));
    EXPECT_TRUE(resources.Image(u"main:broken").isNull());
    EXPECT_TRUE(resources.Image(u"main:absent").isNull());
    // Taken once: the next call decodes afresh.
    EXPECT_FALSE(resources.IsPrefetched(u"main:seen"));
    EXPECT_EQ(resources.Image(u"main:seen").size(), QSize(40, 30));
    // One never taken is dropped.
    resources.Prefetch(u"main:seen");
    resources.DropPrefetched();
    EXPECT_EQ(resources.Image(u"main:seen").size(), QSize(40, 30));
}

}  // namespace
}  // namespace keydeck

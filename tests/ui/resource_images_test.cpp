#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <fstream>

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

TEST(ResourceImages, APictureLoadsWhateverItsFileNameSays) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path root = PathFromUtf8(dir.path().toStdString());
    Write(root / "index.xml", R"(<resources>
        <file type="UIDEF" name="XML_INIT" path="uidef/init.xml"/>
        <file type="main" name="named" path="named.png"/>
        <file type="main" name="upper" path="upper.PNG"/>
        <file type="main" name="misnamed" path="misnamed.jpg"/>
        <file type="main" name="unnamed" path="unnamed"/>
        <file type="main" name="broken" path="broken.png"/>
        </resources>)");
    Write(root / "uidef" / "init.xml", "<uidef/>");
    for (const char* name : {"named.png", "upper.PNG", "misnamed.jpg", "unnamed"})
        Write(root / name, Picture("PNG"));
    Write(root / "broken.png", "not a picture");
    ResourceIndex resources;
    resources.Load(root);

    for (const auto name : {u"main:named", u"main:upper", u"main:misnamed", u"main:unnamed"}) {
        const QPixmap pixmap = resources.Image(name);
        EXPECT_EQ(pixmap.size(), QSize(3, 2)) << QString::fromUtf16(name).toStdString();
    }
    EXPECT_TRUE(resources.Image(u"main:broken").isNull());
    EXPECT_TRUE(resources.Image(u"main:absent").isNull());
    // The quick check reads the header as the suffix names it.
    EXPECT_TRUE(resources.IsImage(u"main:named"));
    EXPECT_TRUE(resources.IsImage(u"main:upper"));
    EXPECT_TRUE(resources.IsImage(u"main:misnamed"));
    EXPECT_FALSE(resources.IsImage(u"main:broken"));
    EXPECT_FALSE(resources.IsImage(u"main:absent"));
}

TEST(ResourceImages, APrefetchedPictureIsTheSamePictureAndIsTakenOnce) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path root = PathFromUtf8(dir.path().toStdString());
    Write(root / "index.xml", R"(<resources>
        <file type="UIDEF" name="XML_INIT" path="uidef/init.xml"/>
        <file type="main" name="seen" path="seen.png"/>
        <file type="main" name="broken" path="broken.png"/>
        </resources>)");
    Write(root / "uidef" / "init.xml", "<uidef/>");
    QImage translucent(40, 30, QImage::Format_ARGB32);
    translucent.fill(QColor(10, 200, 30, 128));
    translucent.setPixelColor(5, 7, QColor(250, 0, 0, 255));
    ASSERT_TRUE(translucent.save(QString::fromStdString(PathToUtf8(root / "seen.png"))));
    Write(root / "broken.png", "not a picture");
    ResourceIndex resources;
    resources.Load(root);

    const QImage direct = resources.Image(u"main:seen").toImage();
    for (const auto name : {u"main:seen", u"main:broken", u"main:absent"}) resources.Prefetch(name);
    const QImage prefetched = resources.Image(u"MAIN:Seen").toImage();
    ASSERT_FALSE(prefetched.isNull());
    EXPECT_EQ(prefetched.convertToFormat(QImage::Format_ARGB32),
              direct.convertToFormat(QImage::Format_ARGB32));
    EXPECT_EQ(prefetched.pixelColor(5, 7), QColor(250, 0, 0, 255));
    EXPECT_TRUE(resources.Image(u"main:broken").isNull());
    EXPECT_TRUE(resources.Image(u"main:absent").isNull());
    // Taken once: the next call decodes afresh.
    EXPECT_EQ(resources.Image(u"main:seen").size(), QSize(40, 30));
    // One never taken is dropped.
    resources.Prefetch(u"main:seen");
    resources.DropPrefetched();
    EXPECT_EQ(resources.Image(u"main:seen").size(), QSize(40, 30));
}

}  // namespace
}  // namespace keydeck

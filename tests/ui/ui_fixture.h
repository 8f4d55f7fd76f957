#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>
#include <string>

#include "ui/framework/layout_builder.h"
#include "ui/framework/make_child.h"
#include "ui/framework/resource_index.h"
#include "ui/framework/timeline.h"
#include "ui/framework/translator.h"
#include "ui/framework/ui_context.h"
#include "ui/layouts/compiled_layouts.h"

namespace keydeck {

// The program's real resources and layouts, as start-up sets them up.
class UiFixture : public ::testing::Test {
protected:
    UiFixture() : context_{resources_, timeline_, KEYDECK_SOURCE_DIR} {}
    void SetUp() override {
        ASSERT_TRUE(resources_.Load(std::filesystem::path(KEYDECK_SOURCE_DIR) / "uires"));
    }
    void TearDown() override { translators_.reset(); }

    std::unique_ptr<QWidget> LoadLayout(QStringView resource) {
        const LayoutBuilder layouts(CompiledLayouts(), context_);
        auto root = layouts.Build(resource);
        EXPECT_EQ(layouts.LastProblemCount(), 0) << resource.toString().toStdString();
        return root;
    }
    TranslatorManager& Translators() {
        if (!translators_) translators_ = std::make_unique<TranslatorManager>();
        return *translators_;
    }

    ResourceIndex resources_;
    Timeline timeline_;
    UiContext context_;
    std::unique_ptr<TranslatorManager> translators_;
};

// A single-instance name of the test process's own: test programs run side by
// side, and each start of KeyDeck in one must not meet another's.
inline std::string TestInstanceSuffix() {
    return "-test-" + std::to_string(QCoreApplication::applicationPid());
}

}  // namespace keydeck

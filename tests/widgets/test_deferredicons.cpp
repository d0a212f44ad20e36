/*
 * Checks that DeferredIconStyle's standard icons render the same 16-pixel image as its base
 * style's for several pixmap kinds, and are null exactly when the base style's icons are.
 */
#include "widgets/deferredicons.h"

#include "tests/support/widgettest.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <memory>

namespace quorvin {
namespace {

using DeferredIconTest = testing::WidgetTest;

// Deferred or not, an icon looks exactly as the desktop's style draws it.
TEST_F(DeferredIconTest, IconsLookAsTheBaseStyleDrawsThem)
{
    auto style = std::make_unique<DeferredIconStyle>();
    QWidget widget;
    for (const QStyle::StandardPixmap which :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_MessageBoxWarning, QStyle::SP_DialogOkButton,
          QStyle::SP_ArrowLeft}) {
        // Drawn by the base style directly, with the same widget, so any difference comes from the
        // deferral alone.
        const QImage expected = style->baseStyle()->standardIcon(which, nullptr, &widget).pixmap(16).toImage();
        const QIcon deferred = style->standardIcon(which, nullptr, &widget);
        EXPECT_EQ(deferred.pixmap(16).toImage(), expected) << which;
        EXPECT_EQ(deferred.isNull(), expected.isNull()) << which;
    }
}

} // namespace
} // namespace quorvin

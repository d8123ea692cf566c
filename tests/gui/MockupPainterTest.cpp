// The mock-up painter on its own, offscreen: where it puts things and with which colours.

#include <algorithm>
#include <functional>

#include "GuiTestSupport.h"
#include "gui/MockupPainter.h"
#include "look/LayoutLook.h"

namespace pakton {

namespace {

using TLayoutChange = std::function<void(TSDFLayoutEx&)>;
using TContentChange = std::function<void(TMockupContent&)>;

// The record is zeroed first and then given its defaults, so a field SetLayoutDefaults leaves
// alone has a known value too.
TSDFLayoutEx DefaultLayout() {
  TSDFLayoutEx layout{};
  SetLayoutDefaults(layout);
  return layout;
}

// Brings the layout's colours into the type pixelColor returns, so that the two can be compared
// directly.
QColor Color(TColor color) { return ToQColor(color); }

}  // namespace
}  // namespace pakton

// QFETCH and addColumn need their types known to Qt's meta-type system. The macro specialises a Qt
// template, so it has to stand outside the namespace and before the first use in the class below.
Q_DECLARE_METATYPE(pakton::TLayoutChange)
Q_DECLARE_METATYPE(pakton::TContentChange)

namespace pakton {

class MockupPainterTest : public QObject {
  Q_OBJECT

private slots:
  // Each case: a change to the default layout and content, a point, and the colour there.
  void elementsTakeTheirPlaceAndColour_data() {
    using enum TWindowElement;
    QTest::addColumn<double>("dpi");
    QTest::addColumn<TLayoutChange>("layoutChange");
    QTest::addColumn<TContentChange>("contentChange");
    QTest::addColumn<int>("element");
    QTest::addColumn<QPoint>("offset");  // from the element's corner; negative from the far side
    QTest::addColumn<uint>("expected");
    const TSDFLayoutEx defaults = DefaultLayout();
    const TLayoutChange same = [](TSDFLayoutEx&) {};
    const TLayoutChange darkBottom = [](TSDFLayoutEx& l) { l.GradientPanelEnde = RGBColor(0x10, 0x20, 0x30); };
    // With the same colour at both ends the background has one colour everywhere, so a point in
    // the middle of the window can be predicted.
    const TLayoutChange flat = [](TSDFLayoutEx& l) { l.GradientPanelEnde = l.GradientPanelStart; };
    // Much higher than wide, which turns the bar into a vertical one.
    const TLayoutChange upright = [](TSDFLayoutEx& l) { l.ProgressTop = 50, l.ProgressHeight = 200, l.ProgressWidth = 17; };
    // Only NOAUTOHELP is written, without NODOT beside it, for the row that expects a bullet in
    // the bar.
    const TLayoutChange bullets = [](TSDFLayoutEx& l) { l.MessageTable.Entries[miControlWords].SetText("NOAUTOHELP"); };
    const TLayoutChange blackCaption = [](TSDFLayoutEx& l) { l.lblCaptionBack = 0x000000; };
    // Puts the field in bright green over columns 595 to 614 and rows 285 to 294. The row samples
    // (600, 290), which lies inside, and expects the plain background there.
    const TLayoutChange userField = [](TSDFLayoutEx& l) {
      l.GradientPanelEnde = l.GradientPanelStart;
      l.editNutzerkennungTop = 285, l.editNutzerkennungLeft = 595;
      l.editNutzerkennungHeight = 10, l.editNutzerkennungWidth = 20;
      l.editNutzerkennungColor = 0x00FF00;
    };
    const TContentChange plain = [](TMockupContent&) {};
    const TContentChange half = [](TMockupContent& c) { c.Progress = 50; };
    const TContentChange silent = [](TMockupContent& c) { c.VoiceButton = false; };
    const auto row = [](const char* name, double dpi, const TLayoutChange& layout, const TContentChange& content,
                        TWindowElement element, QPoint offset, TColor expected) {
      // Element and colour are passed as int and uint to match the column types, and are turned
      // back in the test.
      QTest::newRow(name) << dpi << layout << content << int(element) << offset << uint(expected);
    };
    row("OK button fill", 96, same, plain, weOKButton, {4, 4}, defaults.btnOKColor);
    // The offset is not scaled along with the element: it counts pixels of the finished image from
    // the element's scaled corner.
    row("OK button at 144 dpi", 144, same, plain, weOKButton, {4, 4}, defaults.btnOKColor);
    row("folder button fill", 96, same, plain, wePathButton, {3, 3}, defaults.btnPathColor);
    row("password field", 96, same, plain, wePasswordField, {1, 1}, defaults.editPasswortColor);
    row("info box", 144, same, plain, weInfoBox, {-2, -2}, defaults.RicheditBack);
    row("gradient starts below the caption", 96, same, plain, weBackground, {0, 0}, defaults.GradientPanelStart);
    row("gradient ends at the bottom", 96, darkBottom, plain, weBackground, {0, -1}, RGBColor(0x10, 0x20, 0x30));
    row("progress bar full", 96, same, plain, weProgress, {-1, 1}, defaults.ProgressColor);
    // At 50 the bar is filled from the left, so a point two pixels from its right end must still
    // show what lies behind it.
    row("progress bar half, right part empty", 96, same, half, weProgress, {-2, 1}, defaults.GradientPanelStart);
    // Sampled just above the lower end, and in the next row just below the upper end: together
    // they show the direction in which the bar fills.
    row("vertical progress fills from the bottom", 96, upright, half, weProgress, {8, -2}, defaults.ProgressColor);
    row("vertical progress leaves the top empty", 96, upright, half, weProgress, {8, 2}, defaults.GradientPanelStart);
    row("marquee bullet at the start", 96, bullets, plain, weProgress, {7, 8}, defaults.ProgressColor);
    // White under 100/255 of black, cut to whole channels.
    row("speaker tinted by the caption colour", 96, blackCaption, plain, weVoiceButton, {2, 2}, RGBColor(155, 155, 155));
    row("speaker hidden without a voice note", 96, flat, silent, weVoiceButton, {2, 2}, defaults.GradientPanelStart);
    row("user field never shown", 96, userField, plain, weBackground, {600, 290}, defaults.GradientPanelStart);
  }
  void elementsTakeTheirPlaceAndColour() {
    QFETCH(double, dpi);
    QFETCH(TLayoutChange, layoutChange);
    QFETCH(TContentChange, contentChange);
    QFETCH(int, element);
    QFETCH(QPoint, offset);
    QFETCH(uint, expected);
    TSDFLayoutEx layout = DefaultLayout();
    layoutChange(layout);
    // The layout has to be changed before the painter is built from it, while the content belongs
    // to the painter and can be changed only afterwards.
    TMockupPainter painter(layout, dpi);
    contentChange(painter.Content);
    const QImage image = painter.Render();
    QCOMPARE(image.size(), QSize(ScaleCoordinate(kDesignWindow.Width, dpi), ScaleCoordinate(kDesignWindow.Height, dpi)));
    const auto which = static_cast<TWindowElement>(element);
    // The background is not asked for through ElementBounds; its area is the window below the
    // caption, with the caption's height taken off so that -1 means the last row of the image.
    TRect rect = which == TWindowElement::weBackground
                     ? TRect{0, 0, painter.Look().Width, painter.Look().Height - painter.Look().CaptionHeight}
                     : ElementBounds(painter.Look(), which);
    // A negative offset counts from the far side: -1 in a bar 300 wide is column 299. The
    // caption's height is added because elements are placed from below the caption, while the
    // image includes it.
    const QPoint at(rect.Left + (offset.x() < 0 ? rect.Width + offset.x() : offset.x()),
                    painter.Look().CaptionHeight + rect.Top + (offset.y() < 0 ? rect.Height + offset.y() : offset.y()));
    // Tells a badly chosen point apart from a wrong colour, as pixelColor gives an invalid colour
    // outside the image.
    QVERIFY(image.rect().contains(at));
    QCOMPARE(image.pixelColor(at), Color(expected));
  }

  // The logo keeps its proportions, grows to the box and sits in its middle, as in the stub.
  void logoIsFittedAndCentred() {
    TSDFLayoutEx layout = DefaultLayout();
    // Makes the background one colour, so the pixels right beside the logo can be compared with
    // it.
    layout.GradientPanelEnde = layout.GradientPanelStart;
    TMockupPainter painter(layout);
    QImage logo(100, 50, QImage::Format_RGB32);
    logo.fill(Qt::red);
    painter.Content.Logo = logo;
    const QImage image = painter.Render();
    const TRect box = ElementBounds(painter.Look(), TWindowElement::weLogo);  // 385 x 177
    // The height sets the limit: 177 / 50 = 3.54, while filling the width would need 3.85 and a
    // height of 192.5. The logo becomes 354 wide, and of the 31 columns left over 15 go to its
    // left side.
    const int width = static_cast<int>(100 * 177.0 / 50 + 0.5), left = box.Left + (box.Width - width) / 2;
    const int middle = painter.Look().CaptionHeight + box.Top + box.Height / 2;
    QCOMPARE(image.pixelColor(left, middle), QColor(Qt::red));
    QCOMPARE(image.pixelColor(left + width - 1, middle), QColor(Qt::red));
    // The columns just outside must be background again, so a logo that is one pixel too wide or
    // off to one side fails.
    QCOMPARE(image.pixelColor(left - 1, middle), Color(layout.GradientPanelStart));
    QCOMPARE(image.pixelColor(left + width, middle), Color(layout.GradientPanelStart));
    // The first row of the box is already red, so the logo does fill the whole height.
    QCOMPARE(image.pixelColor(left + 5, painter.Look().CaptionHeight + box.Top), QColor(Qt::red));
  }

  // The help button stands at the caption bar's right end unless message 49 says "no".
  void helpButtonFollowsItsAddress() {
    // An empty address still shows the button; of these three texts only \"no\" takes it away.
    for (const auto& [address, shown] : {std::pair{"", true}, {"https://example.org/hilfe", true}, {"no", false}}) {
      TSDFLayoutEx layout = DefaultLayout();
      // A colour that the button's frame can be told apart from.
      layout.lblCaptionBack = RGBColor(0x20, 0x40, 0x60);
      layout.MessageTable.Entries[miHelpAddress].SetText(address);
      const TMockupPainter painter(layout);
      const QImage image = painter.Render();
      const int top = painter.Look().CaptionHeight;
      // The button's frame differs from the bar's colour; its inside does not.
      QCOMPARE(image.pixelColor(painter.Look().Width - top, top - 1) != Color(layout.lblCaptionBack), shown);
      // A point in the middle of the button, near its top. It has the bar's colour in all three
      // cases, so the button does not fill its inside.
      QCOMPARE(image.pixelColor(painter.Look().Width - top / 2, 3), Color(layout.lblCaptionBack));
    }
  }

  // The order a hit test walks backwards is the order of drawing: of two overlapping
  // elements the later one shows. Every element the stub places is in it once.
  void paintOrderIsTheDrawingOrder() {
    const auto order = TMockupPainter::PaintOrder();
    QCOMPARE(order.front(), TWindowElement::weBackground);
    // Elements with neither bounds nor a colour have no place in the order, and the others must
    // not appear twice.
    for (const TElementInfo& info : WindowElements())
      QCOMPARE(std::count(order.begin(), order.end(), info.Element), info.Shows(efBounds) || info.Shows(efColor) ? 1 : 0);
    const auto position = [&order](TWindowElement element) { return std::find(order.begin(), order.end(), element) - order.begin(); };
    // Makes sure of the order that the pixel check below takes for granted.
    QVERIFY(position(TWindowElement::weOKButton) < position(TWindowElement::weInfoBox));
    TSDFLayoutEx layout = DefaultLayout();
    // Laid exactly over the info box, so the colour seen there tells which of the two was drawn
    // last.
    SetDesignBounds(layout, TWindowElement::weOKButton, DesignBounds(layout, TWindowElement::weInfoBox));
    const TMockupPainter painter(layout);
    const TRect box = DesignBounds(layout, TWindowElement::weInfoBox);
    // Half way across and three rows below the upper edge. The design bounds are used as pixels
    // without scaling, which suits a painter built with its default resolution.
    QCOMPARE(painter.Render().pixelColor(box.Left + box.Width / 2, painter.Look().CaptionHeight + box.Top + 3),
             Color(layout.RicheditBack));
  }

  // Given a size, Render returns an image of exactly that size instead of the scaled design
  // window. The test looks at the size alone, not at the picture.
  void previewsAreResampledToTheirSize() {
    const TMockupPainter painter(DefaultLayout());
    QCOMPARE(painter.Render(QSize(300, 160)).size(), QSize(300, 160));
  }
};

}  // namespace pakton

PAKTON_QTEST_MAIN(pakton::MockupPainterTest)
#include "MockupPainterTest.moc"

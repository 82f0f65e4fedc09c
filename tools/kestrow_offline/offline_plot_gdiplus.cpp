// The offline plot drawn with GDI+ on a bitmap and saved with its PNG encoder.
#include "platform/win32_api.h"
// windows.h and the COM types first (WIN32_LEAN_AND_MEAN leaves them out): GDI+ needs them.
#include <objidl.h>
// Then GDI+ itself.
#include <gdiplus.h>

#include <memory>

#include "platform/win32_text.h"
#include "tools/kestrow_offline/offline_plot.h"

namespace orv {
namespace {

namespace gp = Gdiplus;

// gp::Color takes alpha first, unlike the r, g, b, a order that ToQt uses, so the channels must
// not be passed straight through.
gp::Color ToGdi(PlotColor c) { return gp::Color(c.a, c.r, c.g, c.b); }
gp::PointF ToGdi(PlotPoint p) { return {static_cast<gp::REAL>(p.x), static_cast<gp::REAL>(p.y)}; }
gp::RectF ToGdi(const PlotRect& r) {
    return {static_cast<gp::REAL>(r.left), static_cast<gp::REAL>(r.top),
            static_cast<gp::REAL>(r.width), static_cast<gp::REAL>(r.height)};
}

// The first of these that the system has: Windows always has Tahoma; Wine may offer only the
// host's fonts.
std::unique_ptr<gp::FontFamily> SansFamily() {
    for (const wchar_t* name :
         {L"Tahoma", L"Microsoft Sans Serif", L"Arial", L"DejaVu Sans", L"Liberation Sans"}) {
        // Building a family from a name the system lacks still yields an object, so each candidate
        // has to be asked whether it is available.
        auto family = std::make_unique<gp::FontFamily>(name);
        if (family->IsAvailable()) return family;
    }
    // The generic family belongs to GDI+. The clone is what the caller's unique_ptr may delete.
    if (const gp::FontFamily* generic = gp::FontFamily::GenericSansSerif())
        return std::unique_ptr<gp::FontFamily>(generic->Clone());
    // Even the last resort is a non-null pointer, because MakeFont and TextAscent use family_
    // without checking it.
    return std::make_unique<gp::FontFamily>();
}

// GDI+ for the lifetime of the object.
class GdiplusSession {
  public:
    GdiplusSession() {
        gp::GdiplusStartupInput input;
        ok_ = gp::GdiplusStartup(&token_, &input, nullptr) == gp::Ok;
    }
    ~GdiplusSession() {
        // Only a successful startup filled token_, so only then is there something to shut down.
        if (ok_) gp::GdiplusShutdown(token_);
    }
    // A copy would shut the same token down a second time.
    GdiplusSession(const GdiplusSession&) = delete;
    GdiplusSession& operator=(const GdiplusSession&) = delete;
    bool ok() const { return ok_; }

  private:
    ULONG_PTR token_ = 0;
    bool ok_ = false;
};

// Finds the class id that Bitmap::Save needs by looking through the installed encoders for the PNG
// MIME type. clsid is written only when the result is true.
bool PngEncoder(CLSID& clsid) {
    UINT count = 0, size = 0;
    if (gp::GetImageEncodersSize(&count, &size) != gp::Ok || size == 0) return false;
    // size is in bytes and exceeds count times the size of an entry, because the strings that the
    // entries point to lie in the same block. buf must therefore live as long as codecs is read.
    std::unique_ptr<char[]> buf(new char[size]);
    auto* codecs = reinterpret_cast<gp::ImageCodecInfo*>(buf.get());
    if (gp::GetImageEncoders(count, size, codecs) != gp::Ok) return false;
    for (UINT i = 0; i < count; ++i) {
        if (std::wstring_view(codecs[i].MimeType) == L"image/png") {
            // The id is copied by value, so it stays valid after buf is freed.
            clsid = codecs[i].Clsid;
            return true;
        }
    }
    return false;
}

// GDI+ takes a pen or brush with every drawing call, so the setters only store colour, width and
// font choice here, and each drawing method builds its tools from them. The bitmap must outlive
// the canvas.
class GdiplusCanvas : public IPlotCanvas {
  public:
    explicit GdiplusCanvas(gp::Bitmap& bitmap)
        : g_(&bitmap),
          family_(SansFamily()),
          regular_(MakeFont(gp::FontStyleRegular)),
          bold_(MakeFont(gp::FontStyleBold)) {
        g_.SetSmoothingMode(gp::SmoothingModeAntiAlias);
        g_.SetTextRenderingHint(gp::TextRenderingHintAntiAlias);
        g_.Clear(gp::Color(255, 255, 255));
    }
    void SetPen(PlotColor color, double width) override {
        pen_ = ToGdi(color);
        penWidth_ = static_cast<gp::REAL>(width);
    }
    void SetBrush(PlotColor color) override {
        brush_ = ToGdi(color);
        filled_ = true;
    }
    void ClearBrush() override { filled_ = false; }
    void SetBold(bool bold) override { boldOn_ = bold; }
    // SetClip replaces the previous region by default, so clips do not nest and one ClearClip
    // removes the current one.
    void Clip(const PlotRect& r) override { g_.SetClip(ToGdi(r)); }
    void ClearClip() override { g_.ResetClip(); }
    void Line(PlotPoint a, PlotPoint b) override {
        gp::Pen pen(pen_, penWidth_);
        g_.DrawLine(&pen, ToGdi(a), ToGdi(b));
    }
    void Polyline(const std::vector<PlotPoint>& points) override {
        // A line needs two points; an empty or single-point list draws nothing.
        if (points.size() < 2) return;
        std::vector<gp::PointF> pts;
        pts.reserve(points.size());
        for (PlotPoint p : points) pts.push_back(ToGdi(p));
        gp::Pen pen(pen_, penWidth_);
        g_.DrawLines(&pen, pts.data(), static_cast<INT>(pts.size()));
    }
    void Rect(const PlotRect& r) override {
        // The fill goes first so that the outline drawn after it stays fully visible.
        if (filled_) {
            gp::SolidBrush brush(brush_);
            g_.FillRectangle(&brush, ToGdi(r));
        }
        gp::Pen pen(pen_, penWidth_);
        g_.DrawRectangle(&pen, ToGdi(r));
    }
    void Ellipse(PlotPoint c, double rx, double ry) override {
        // GDI+ wants the bounding box instead of centre and radii: centre (100, 50) with rx 10 and
        // ry 5 becomes left 90, top 45, width 20, height 10.
        const gp::RectF box(static_cast<gp::REAL>(c.x - rx), static_cast<gp::REAL>(c.y - ry),
                            static_cast<gp::REAL>(2 * rx), static_cast<gp::REAL>(2 * ry));
        if (filled_) {
            gp::SolidBrush brush(brush_);
            g_.FillEllipse(&brush, box);
        }
        gp::Pen pen(pen_, penWidth_);
        g_.DrawEllipse(&pen, box);
    }
    // The point is the start of the text's baseline, while DrawString places the top of the line,
    // so the ascent is subtracted: y 100 with an ascent of 9 draws from 91. The colour comes from
    // the pen, not the brush, to match how QPainter draws text.
    void Text(PlotPoint at, const std::string& utf8, bool upward) override {
        const std::wstring text = Widen(utf8);
        gp::SolidBrush brush(pen_);
        const gp::REAL ascent = static_cast<gp::REAL>(TextAscent());
        if (upward) {
            // The origin moves to the point before the turn, so the text rotates about its own
            // baseline start and runs up the page. In the other order the offset itself would be
            // rotated.
            g_.TranslateTransform(static_cast<gp::REAL>(at.x), static_cast<gp::REAL>(at.y));
            g_.RotateTransform(-90);
            g_.DrawString(text.c_str(), static_cast<INT>(text.size()), &Font(),
                          gp::PointF(0, -ascent), gp::StringFormat::GenericTypographic(), &brush);
            // Back to identity, or everything drawn later would be shifted and turned. No other
            // method sets a transform, so there is nothing to preserve.
            g_.ResetTransform();
            return;
        }
        g_.DrawString(text.c_str(), static_cast<INT>(text.size()), &Font(),
                      gp::PointF(static_cast<gp::REAL>(at.x), static_cast<gp::REAL>(at.y) - ascent),
                      gp::StringFormat::GenericTypographic(), &brush);
    }
    double TextWidth(const std::string& utf8) override {
        const std::wstring text = Widen(utf8);
        gp::RectF box;
        // Font and string format must be the same as in Text, otherwise the measured width would
        // not fit what is drawn.
        g_.MeasureString(text.c_str(), static_cast<INT>(text.size()), &Font(), gp::PointF(0, 0),
                         gp::StringFormat::GenericTypographic(), &box);
        return box.Width;
    }
    double TextHeight() override { return Font().GetHeight(&g_); }
    double TextAscent() override {
        const int style = boldOn_ ? gp::FontStyleBold : gp::FontStyleRegular;
        const double em = family_->GetEmHeight(style);
        // Font metrics come in design units and are scaled by pixel size over em height: size 12,
        // cell ascent 1536 and em 2048 give 9 pixels. The check avoids dividing by zero.
        return em > 0 ? Font().GetSize() * family_->GetCellAscent(style) / em : 0;
    }

  private:
    // UnitPixel keeps the text size independent of the bitmap's resolution.
    gp::Font MakeFont(int style) const { return gp::Font(family_.get(), 12, style, gp::UnitPixel); }
    gp::Font& Font() { return boldOn_ ? bold_ : regular_; }

    gp::Graphics g_;
    // Must stay declared before the fonts: members are initialised in declaration order and
    // MakeFont reads family_.
    std::unique_ptr<gp::FontFamily> family_;
    gp::Font regular_, bold_;
    bool boldOn_ = false;
    gp::Color pen_{255, 0, 0, 0};
    gp::REAL penWidth_ = 1;
    gp::Color brush_{255, 255, 255, 255};
    bool filled_ = false;
};

}  // namespace

bool WritePng(const std::string& path, const std::function<void(IPlotCanvas&)>& draw,
              std::string& error) {
    // Declared first so that it is destroyed last: the bitmap and the canvas must be gone before
    // GDI+ shuts down.
    GdiplusSession session;
    CLSID png{};
    if (!session.ok() || !PngEncoder(png)) {
        error = "cannot write " + path + ": no PNG encoder";
        return false;
    }
    gp::Bitmap bitmap(kPlotWidth, kPlotHeight, PixelFormat32bppRGB);
    {
        // The inner scope ends the Graphics object before the bitmap is saved, so that all drawing
        // has reached it.
        GdiplusCanvas canvas(bitmap);
        draw(canvas);
    }
    if (bitmap.Save(Widen(path).c_str(), &png, nullptr) != gp::Ok) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace orv

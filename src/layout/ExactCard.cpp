/*
 * Turns a photo size into a card, its template and the grid of cards a page holds. The template
 * keeps the split between photo and strip as shares of the card's height, and exactCard gets the
 * strip's height back from those shares. exactGrid measures the page through computeLayout, and
 * layoutInput in turn calls exactGrid for settings with a photo size.
 */
#include "layout/ExactCard.h"

#include "core/PhotoSizes.h"
#include "core/PrintSettings.h"
#include "core/SettingsTable.h"
#include "layout/PageLayout.h"

#include <algorithm>
#include <cmath>

namespace {

// Counts how many cards of `size` fit `room` with `gap` between two: 0 when not one does; as many
// as a grid may have when cards overlap so far that any number would.
int fitting(int room, int size, int gap)
{
    if (size <= 0 || size > room)
        return 0;
    const qint64 step = qint64(size) + gap;
    const int most = SettingsTable::of(&PrintSettings::rows).maximum;
    if (step <= 0)
        return most;
    // The first card needs no gap, each further one takes a step: room 1900, size 600 and gap 50
    // give 1 + 1300 / 650 = 3.
    return int(std::min<qint64>(most, 1 + (qint64(room) - size) / step));
}

} // namespace

std::optional<ExactCard> exactCard(const PrintSettings &s)
{
    if (!s.exactPhotoSize())
        return std::nullopt;
    ExactCard card;
    card.width = s.photoWidth;
    card.photoHeight = s.photoHeight;
    const double photo = s.photoArea.height;
    const double text = s.textArea.height;
    // Shares of 0.8 and 0.2 with a photo 1000 high give a strip of 250. Without both areas the
    // strip stays 0.
    if (photo > 0 && text > 0)
        card.captionHeight = int(
            std::min<double>(std::lround(s.photoHeight * text / photo), SettingsBounds::PaperSide));
    return card;
}

CardTemplate exactCardTemplate(int photoHeight, int captionHeight)
{
    const int height = photoHeight + captionHeight;
    if (photoHeight <= 0 || height <= 0)
        return {};
    float share = float(double(photoHeight) / height);
    // Rounding to float can leave the share just under the photo's height, so it moves up one
    // float at a time until it covers it.
    while (double(share) * height < photoHeight)
        share = std::nextafter(share, 2.0f);
    CardTemplate card;
    card.photoArea = {0.0f, 0.0f, 1.0f, share};
    card.textArea = {0.0f, share, 1.0f, 1.0f - share};
    return card;
}

ExactGrid exactGrid(const PrintSettings &s)
{
    ExactGrid grid;
    const std::optional<ExactCard> card = exactCard(s);
    if (!card)
        return grid;
    // The paper, margins and spacings are bounded as every run bounds them.
    PrintSettings plain = s;
    // Without a photo size layoutInput does not call exactGrid, which would otherwise recurse
    // without end.
    plain.photoWidth = plain.photoHeight = 0;
    const PageLayout page = computeLayout(layoutInput(plain, RunKind::ImageFiles), RunKind::ImageFiles, 0);
    grid.columns = fitting(page.usableWidth, card->width, page.columnSpacing);
    grid.rows = fitting(page.usableHeight, card->height(), page.rowSpacing);
    if (!grid.fits())
        return {};
    const auto offset = [](int room, int count, int size, int gap) {
        return int((qint64(room) - qint64(count) * size - qint64(count - 1) * gap) / 2);
    };
    grid.left = offset(page.usableWidth, grid.columns, card->width, page.columnSpacing);
    grid.top = offset(page.usableHeight, grid.rows, card->height(), page.rowSpacing);
    return grid;
}

QString notEvenOneCard(const PrintSettings &settings)
{
    return QStringLiteral("照片尺寸 %1的卡片在纸张的边距以内一张也放不下：请换大一点的纸，或减小边距和间距。")
        .arg(PhotoSizes::sizeText(settings.photoWidth, settings.photoHeight));
}

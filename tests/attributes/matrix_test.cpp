// MATRIX nodes: axes, cell scores, the best cell for a query, the arity check and the map of
// all cells, with cells coming through links.
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AttributeTestSupport.h"
#include "foundation/AQWExceptions.h"

namespace {

using namespace qwtest;
using com_qw_dropwell_util_2_3_3::AQWBadParameterException;
using com_qw_dropwell_util_2_3_3::AQWNotFoundException;
using com_qw_dropwell_util_2_3_3::AQWNotReadyException;

// Str turns each text into an AQWString in the given order, so position i is the coordinate on
// axis i. An empty list gives an empty vector, which stands for a query without coordinates.
std::vector<AQWString> Coords(std::vector<const char*> const& texts) {
    std::vector<AQWString> out;
    for (const char* t : texts) out.push_back(Str(t));
    return out;
}

// The cells overlap on purpose: "photo", "best" fits three of the four, so the score has to settle
// that query. The element s is no matrix and serves the type checks.
const char* kResolutions =
    "<r><m Type=\"MATRIX\" Axes=\" media , quality \">"
    "<plain.normal><dpi Type=\"INTEGER\">600</dpi></plain.normal>"
    "<_ANY_.best>1</_ANY_.best>"
    "<photo._ANY_>2</photo._ANY_>"
    "<_ANY_._ANY_>3</_ANY_._ANY_>"
    "</m><s Type=\"STRING\">x</s></r>";

TEST(Matrix, AxesAreTrimmedAndNeedAMatrix) {
    Tree t(kResolutions);
    std::vector<AQWString> axes = t.At("r m")->GetMatrixAxes();
    ASSERT_EQ(2u, axes.size());
    EXPECT_EQ("media", Text(axes[0]));
    EXPECT_EQ("quality", Text(axes[1]));
    // The raw string keeps its spaces, so the trimming belongs to GetMatrixAxes alone.
    EXPECT_EQ(" media , quality ", Text(t.At("r m")->GetMatrixAxesString()));
    EXPECT_THROW(t.At("r s")->GetMatrixAxes(), AQWNotReadyException);
    EXPECT_THROW(t.At("r s")->GetMatrixCell(Coords({"a"})), AQWNotReadyException);
    EXPECT_THROW(t.At("r s")->GetMatrixElements(), AQWNotReadyException);
    Tree noAxes("<r><m Type=\"MATRIX\"><a>1</a></m></r>");
    EXPECT_TRUE(noAxes.At("r m")->GetMatrixAxes().empty());
}

TEST(Matrix, ScoresFavourTheMostSpecificCell) {
    Tree t(kResolutions);
    AAttribute* m = t.At("r m");
    // Lower scores are more specific. The totals fit a weight per wildcard that falls from left to
    // right: 2 and 1 for two coordinates, 3, 2 and 1 for three, so three wildcards give 6 and not
    // the 7 that powers of two would give. Spare parts at the end of a cell name are ignored, a
    // name with too few parts does not match, and an empty query matches with score 0.
    struct Case {
        const char* cell;
        std::vector<const char*> coords;
        bool matches;
        unsigned int score;
    } const cases[] = {
        {"plain.normal", {"plain", "normal"}, true, 0},
        {"_ANY_.best", {"photo", "best"}, true, 2},
        {"photo._ANY_", {"photo", "best"}, true, 1},
        {"_ANY_._ANY_", {"photo", "best"}, true, 3},
        {"_ANY_._ANY_._ANY_", {"a", "b", "c"}, true, 6},
        {"plain.normal", {"plain", "best"}, false, 0},
        {"Plain.normal", {"plain", "normal"}, false, 0},
        {"plain.normal.extra", {"plain", "normal"}, true, 0},
        {"plain", {"plain", "normal"}, false, 0},
        {"anything", {}, true, 0},
    };
    for (Case const& c : cases) {
        // No case expects 99, so a match that leaves the score unset is noticed.
        unsigned int score = 99;
        EXPECT_EQ(c.matches, m->MatrixValueMatches(Str(c.cell), Coords(c.coords), score)) << c.cell;
        // What the score holds after a mismatch is left open here.
        if (c.matches) {
            EXPECT_EQ(c.score, score) << c.cell;
        }
    }
}

TEST(Matrix, BestCellAndFailures) {
    Tree t(kResolutions);
    AAttribute* m = t.At("r m");
    // Three cells fit: _ANY_.best with 2, photo._ANY_ with 1 and _ANY_._ANY_ with 3. The lowest
    // score wins although another fitting cell comes before it.
    EXPECT_EQ("photo._ANY_", Text(m->GetMatrixCell(Coords({"photo", "best"}))->GetName()));
    EXPECT_EQ("_ANY_.best", Text(m->GetMatrixCell(Coords({"glossy", "best"}))->GetName()));
    EXPECT_EQ("plain.normal", Text(m->GetMatrixCell(Coords({"plain", "normal"}))->GetName()));
    EXPECT_EQ("_ANY_._ANY_", Text(m->GetMatrixCell(Coords({"glossy", "fast"}))->GetName()));
    EXPECT_THROW(m->GetMatrixCell(Coords({"a", "b", "c"})), AQWBadParameterException);
    // MatrixValueMatches accepts an empty query, but GetMatrixCell refuses one as a wrong number
    // of coordinates.
    EXPECT_THROW(m->GetMatrixCell(Coords({})), AQWBadParameterException);

    // Order does not matter between different scores; the first of equal scores wins.
    Tree swapped(
        "<r><m Type=\"MATRIX\"><photo._ANY_>a</photo._ANY_><_ANY_.best>b</_ANY_.best>"
        "<_ANY_.best>c</_ANY_.best><plain.fast>d</plain.fast></m></r>");
    AAttribute* s = swapped.At("r m");
    EXPECT_EQ("photo._ANY_", Text(s->GetMatrixCell(Coords({"photo", "best"}))->GetName()));
    // Child 1 is the first of the two cells named _ANY_.best. Their names are equal, so only the
    // pointer tells which one was chosen.
    AAttribute* firstBest = s->GetIndexedChild(1, false);
    EXPECT_EQ(firstBest, s->GetMatrixCell(Coords({"glossy", "best"})));
    // Two coordinates are the right number here, but no cell fits and there is no full wildcard to
    // fall back on, so the result is "not found" and not "bad parameter".
    EXPECT_THROW(s->GetMatrixCell(Coords({"glossy", "fast"})), AQWNotFoundException);

    // The arity is measured on the first cell, which must be available.
    Tree hidden("<r><m Type=\"MATRIX\"><a.b AVAILABLE=\"NO\">1</a.b><c.d>2</c.d></m></r>");
    EXPECT_THROW(hidden.At("r m")->GetMatrixCell(Coords({"c", "d"})), AQWBadParameterException);
    Tree empty("<r><m Type=\"MATRIX\"></m></r>");
    // Without a first cell there is nothing to measure the coordinates against, and the failure is
    // "not found".
    EXPECT_THROW(empty.At("r m")->GetMatrixCell(Coords({"a"})), AQWNotFoundException);
}

TEST(Matrix, CellsComeThroughLinksAfterOwnCells) {
    Tree t(
        "<r><base Type=\"MATRIX\"><plain.best>base</plain.best><_ANY_._ANY_>any</_ANY_._ANY_>"
        "<photo.best>base-photo</photo.best></base>"
        "<m Link=\"r base\"><photo.best>own</photo.best><draft.draft "
        "AVAILABLE=\"NO\"></draft.draft>"
        "</m></r>");
    AAttribute* m = t.At("r m");
    // The element m has no Type of its own, so the matrix type can only come from base through the
    // link.
    EXPECT_EQ(kAttribTypeMatrix, m->GetType(true));
    AAttribute* own = m->GetMatrixCell(Coords({"photo", "best"}));
    EXPECT_EQ(m, own->GetParent());
    EXPECT_EQ(t.At("r base plain.best"), m->GetMatrixCell(Coords({"plain", "best"})));
    // The own cell draft.draft would fit exactly but is not available, so the linked wildcard cell
    // answers.
    EXPECT_EQ(t.At("r base _ANY_._ANY_"), m->GetMatrixCell(Coords({"draft", "draft"})));

    // The own cell stands for its coordinates in the map too, not the linked one after it.
    auto cells = m->GetMatrixElements();
    // Five cells are in reach. The unavailable draft.draft drops out and the two photo.best cells
    // share one key, which leaves three.
    ASSERT_EQ(3u, cells.size());
    EXPECT_EQ(own, cells[Coords({"photo", "best"})]);
    EXPECT_EQ(t.At("r base plain.best"), cells[Coords({"plain", "best"})]);
    EXPECT_EQ(t.At("r base _ANY_._ANY_"), cells[Coords({"", ""})]);
}

TEST(Matrix, ElementsMapWildcardsToEmptyCoordinates) {
    Tree t(
        "<r><m Type=\"MATRIX\"><plain.normal>0</plain.normal><_ANY_.best>1</_ANY_.best>"
        "<photo._ANY_>2</photo._ANY_><_ANY_._ANY_>3</_ANY_._ANY_><plain.normal>4</plain.normal>"
        "<gone.gone AVAILABLE=\"NO\">5</gone.gone></m></r>");
    AAttribute* m = t.At("r m");
    auto cells = m->GetMatrixElements();
    std::vector<std::vector<std::string>> keys;
    for (auto const& cell : cells) {
        std::vector<std::string> key;
        for (AQWString const& part : cell.first) key.push_back(Text(part));
        keys.push_back(key);
    }
    // The keys are expected in sorted order, not document order, and the empty text sorts before
    // any other. The unavailable gone.gone has no entry.
    EXPECT_EQ((std::vector<std::vector<std::string>>{
                  {"", ""}, {"", "best"}, {"photo", ""}, {"plain", "normal"}}),
              keys);
    // Two cells named alike: the later one.
    EXPECT_EQ(m->GetIndexedChild(4, false), cells[Coords({"plain", "normal"})]);
}

}  // namespace

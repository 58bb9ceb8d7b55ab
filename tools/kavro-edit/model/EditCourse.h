// One course being edited: its map, start tile, gates and time allowances,
// changed only through edit commands. Every command that changes something
// is one step of an undo history without limit; a group of commands (a
// pencil drag) can be made one step.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "TileTurns.h"
#include "course/CourseModel.h"

// Tile codes of the road tile sheet that the start line uses: the
// chequered start line is painted over plain asphalt (three variants).
constexpr uint16_t START_LINE_TILE = 99;
constexpr uint16_t ASPHALT_FIRST = 96, ASPHALT_LAST = 98;

struct TilePoint {
    int column = 0, row = 0;
    bool operator==(const TilePoint&) const = default;
};

// The two map forms of a course member: "me2" holds a 64 x 64 map of byte
// codes (0-255), "me3" any size from 32 to 511 tiles a side of 16-bit codes.
enum class MapForm { Bytes, Words };

// What the course archive's map member holds.
struct CourseMap {
    MapForm form = MapForm::Bytes;
    int width = 64, height = 64;  // tiles; 64 x 64 for MapForm::Bytes
    std::vector<uint16_t> tiles;  // width * height codes, row after row (no filler row)
    int startColumn = 0, startRow = 0;
    Gate gates[MAX_GATES] = {};   // gate 0 is the start gate
    int checkGate = 1;            // index of the check gate, 0-15

    bool Inside(int column, int row) const { return column >= 0 && row >= 0 && column < width && row < height; }
    // The code at (column, row); only for Inside places.
    uint16_t At(int column, int row) const { return tiles[size_t(row) * size_t(width) + size_t(column)]; }
    bool operator==(const CourseMap& other) const;
};

// The course's time allowances, seconds.
struct Allowance {
    int timeLimit = 0;     // at the start of a race
    int lapExtension = 0;  // added for every completed lap
    bool operator==(const Allowance&) const = default;
};

// The map in the race's own form (tiles with the 0xBFBF filler row), for
// the race core, the drawing code and the checks. course.tiles points into
// storage: the object is not copied or moved once filled.
struct GameCourse {
    std::vector<uint16_t> storage;
    Course course;

    GameCourse() = default;
    GameCourse(const GameCourse&) = delete;
    GameCourse& operator=(const GameCourse&) = delete;
};
// Fills out from map and allowance (rankings empty).
void MakeGameCourse(const CourseMap& map, const Allowance& allowance, GameCourse& out);

// The course map of a game Course (tiles without the filler row).
CourseMap MapOfCourse(const Course& course, MapForm form);

class EditCourse {
public:
    EditCourse() = default;
    EditCourse(CourseMap map, Allowance allowance);

    const CourseMap& Map() const { return map_; }
    const Allowance& Times() const { return allowance_; }

    // Tile painting with code. Places outside the map are left out. Each
    // call is one undo step (or part of the open group); false when no tile
    // changed (and no step was made).
    bool Pencil(const std::vector<TilePoint>& points, uint16_t code);
    // Every tile of the rectangle with corners a and b (in any order), or
    // only its border when filled is false.
    bool Rectangle(TilePoint a, TilePoint b, uint16_t code, bool filled = true);
    // The region of tiles with from's code that from reaches through
    // edge-sharing neighbours.
    bool Fill(TilePoint from, uint16_t code);
    // The tiles of the straight line from a to b, both included.
    bool Line(TilePoint a, TilePoint b, uint16_t code);

    // Region commands on the rectangle with corners a and b (any order),
    // clipped to the map. The block of its tiles (empty when it lies off
    // the map).
    TileBlock CopyRegion(TilePoint a, TilePoint b) const;
    // The block with its top-left tile at at; tiles beyond the map are left
    // out. One undo step.
    bool Paste(const TileBlock& block, TilePoint at);
    // The region turned with table, in one undo step: the turned block
    // keeps the region's top-left corner (a quarter turn swaps its width and
    // height) and the region's tiles it no longer covers get fill. Codes
    // without a turned tile are kept and listed in *kept (map places).
    bool TurnRegion(TilePoint a, TilePoint b, Turn turn, const TurnTable& table, uint16_t fill,
                    std::vector<KeptTile>* kept = nullptr);

    // Commands between BeginGroup and EndGroup make one undo step (a pencil
    // drag: BeginGroup on press, Pencil on every move, EndGroup on release).
    // Undo and Redo close an open group first.
    void BeginGroup();
    void EndGroup();

    // A new map size or form. The map keeps its top-left corner; new tiles
    // get fill. MapForm::Bytes is always 64 x 64 (width and height are then
    // not used) and cannot hold codes above 255: false, with the reason in
    // *refusal, when a code above 255 would stay in the map, when a size is
    // outside 32-511, or when nothing changes.
    bool Resize(MapForm form, int width, int height, uint16_t fill, std::string* refusal = nullptr);
    // The same with the map's content held at an anchor: per axis 0 keeps
    // the left (top) side, so the map grows or shrinks on the right
    // (bottom); 1 keeps the middle (both sides share the change, the odd
    // tile on the right or bottom); 2 keeps the right (bottom) side. The
    // start tile and the gates move with the content.
    struct Anchor {
        int x = 0, y = 0;
    };
    bool Resize(MapForm form, int width, int height, uint16_t fill, Anchor anchor, std::string* refusal = nullptr);

    // The start tile (any tile; the checks report a bad one).
    bool SetStart(TilePoint start);
    // Gate index (0-15) as given; SetStartGate is gate 0, SetCheckGate the
    // gate checkGate names. When the start gate's rectangle moves and its
    // old tiles hold the painted start line, the line moves with it in the
    // same undo step: start-line tiles of the old rectangle that the new one
    // leaves become plain asphalt, plain asphalt of the new rectangle
    // becomes start line (other tiles are kept: the race draws the line
    // only as map tiles, and two lines would show two finishes).
    bool SetGate(int index, const Gate& gate);
    bool SetStartGate(const Gate& gate) { return SetGate(0, gate); }
    bool SetCheckGate(const Gate& gate) { return SetGate(map_.checkGate, gate); }
    // Which gate is the check gate (0-15; 0 is refused: it is the start gate).
    bool SetCheckGateIndex(int index);
    // Time limit and lap extension, 0-9999 seconds each.
    bool SetAllowance(const Allowance& allowance);

    bool CanUndo() const;
    bool CanRedo() const;
    bool Undo();
    bool Redo();
    size_t UndoSteps() const { return undo_.size(); }
    size_t RedoSteps() const { return redo_.size(); }

    // The map, start or gates differ from those the course had when it was
    // opened (or last saved): its rankings no longer mean anything.
    bool MapEdited() const;
    // Anything differs, the allowances included.
    bool Edited() const;
    // Grows with every change, undo and redo: the window re-validates when
    // it moves.
    uint64_t Revision() const { return revision_; }
    // The course as it is becomes the saved state (after a save).
    void MarkSaved();
    // The course as it was opened or last saved.
    const CourseMap& SavedMap() const { return savedMap_; }

private:
    struct TileChange {
        uint32_t index;
        uint16_t before, after;
    };
    struct Props {
        int startColumn = 0, startRow = 0;
        Gate gates[MAX_GATES] = {};
        int checkGate = 1;
        Allowance allowance;
    };
    // One command's change: tiles, properties, or (a resize) the whole map.
    struct Op {
        std::vector<TileChange> tiles;
        bool props = false;
        Props propsBefore, propsAfter;
        bool whole = false;
        CourseMap mapBefore, mapAfter;
    };
    // One undo step: the ops of one command, or of a group, in order.
    using Step = std::vector<Op>;
    Props CurrentProps() const;
    void ApplyProps(const Props& p);
    bool PaintTiles(const std::vector<uint32_t>& indices, uint16_t code);
    bool PaintCodes(const std::vector<std::pair<uint32_t, uint16_t>>& codes);
    bool ChangeProps(const Props& next, std::vector<TileChange> tiles = {});
    std::vector<TileChange> StartLineFollows(const Gate& before, const Gate& after) const;
    void Record(Op op);
    void UndoOp(const Op& op);
    void RedoOp(const Op& op);
    void Bump() { ++revision_; }

    CourseMap map_;
    Allowance allowance_;
    CourseMap savedMap_;
    Allowance savedAllowance_;
    std::vector<Step> undo_, redo_;
    bool grouping_ = false;
    bool groupOpen_ = false;  // the group's step is the last of undo_
    uint64_t revision_ = 0;
};

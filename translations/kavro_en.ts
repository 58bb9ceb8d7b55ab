<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>AboutDialog</name>
    <message>
        <location filename="../platform/Dialogs.cpp" line="+91"/>
        <source>ﾊﾞｰｼﾞｮﾝ情報 KAVRO</source>
        <translation>About KAVRO</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>MIDI ﾌｧｲﾙ演奏 (GS/XG)</source>
        <translation>MIDI file player (GS/XG)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>MIDI ｼｰｹﾝｻ・効果音 (GM)</source>
        <translation>MIDI sequencer and sound effects (GM)</translation>
    </message>
</context>
<context>
    <name>ControlsDialog</name>
    <message>
        <location filename="../input/Controls.cpp" line="+18"/>
        <source>Steer left</source>
        <translation>Steer left</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Steer right</source>
        <translation>Steer right</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Throttle</source>
        <translation>Throttle</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Brake</source>
        <translation>Brake</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Button 1</source>
        <translation>Button 1</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Button 2</source>
        <translation>Button 2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Retry</source>
        <translation>Retry</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <location filename="../platform/ControlsDialog.cpp" line="+20"/>
        <source>NORMAL</source>
        <translation>NORMAL</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>REV1</source>
        <translation>REV1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>REV2</source>
        <translation>REV2</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Button %1</source>
        <translation>Button %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Axis %1 -</source>
        <translation>Axis %1 -</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Axis %1 +</source>
        <translation>Axis %1 +</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Use these controls</source>
        <translation>Use these controls</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Controls</source>
        <translation>Controls</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Off: the Key Config layouts and the fixed joystick mapping</source>
        <translation>Off: the Key Config layouts and the fixed joystick mapping</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Action</source>
        <translation>Action</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Key</source>
        <translation>Key</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Pad</source>
        <translation>Pad</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Presets:</source>
        <translation>Presets:</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Click a cell, then press a key or a pad button, or move a stick.</source>
        <translation>Click a cell, then press a key or a pad button, or move a stick.</translation>
    </message>
    <message>
        <location line="+37"/>
        <source>press a key...</source>
        <translation>press a key...</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>use the pad...</source>
        <translation>use the pad...</translation>
    </message>
    <message>
        <location line="+81"/>
        <source>That key keeps its own use: choose another (Escape: leave as it was).</source>
        <translation>That key keeps its own use: choose another (Escape: leave as it was).</translation>
    </message>
</context>
<context>
    <name>CourseSet</name>
    <message>
        <location filename="../tools/kavro-edit/model/CourseSet.cpp" line="+157"/>
        <source>cannot write in the folder of %1: %2</source>
        <translation>cannot write in the folder of %1: %2</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>cannot write %1: %2</source>
        <translation>cannot write %1: %2</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>it is no course archive</source>
        <translation>it is no course archive</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>it has more than %1 members</source>
        <translation>it has more than %1 members</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>member %1 is cut short</source>
        <translation>member %1 is cut short</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>member %1 is malformed</source>
        <translation>member %1 is malformed</translation>
    </message>
    <message>
        <location line="+50"/>
        <source>%1 is not a folder</source>
        <translation>%1 is not a folder</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>another course editor has this course set open</source>
        <translation>another course editor has this course set open</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>the game is running on this course set</source>
        <translation>the game is running on this course set</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>the course set cannot be locked: %1</source>
        <translation>the course set cannot be locked: %1</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>opened for checking only</source>
        <translation>opened for checking only</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>no records file %1 nor its template %2</source>
        <translation>no records file %1 nor its template %2</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>cannot read %1</source>
        <translation>cannot read %1</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>cannot read the course archive %1</source>
        <translation>cannot read the course archive %1</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>the course archive %1 is damaged: %2</source>
        <translation>the course archive %1 is damaged: %2</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>the archive&apos;s bonus course blocks are damaged</source>
        <translation>the archive&apos;s bonus course blocks are damaged</translation>
    </message>
    <message>
        <location line="+5"/>
        <location line="+640"/>
        <source>cannot read %1: %2</source>
        <translation>cannot read %1: %2</translation>
    </message>
    <message>
        <location line="-635"/>
        <source>the game cannot load %1: %2</source>
        <translation>the game cannot load %1: %2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 lists no course</source>
        <translation>%1 lists no course</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>the game cannot load the bonus courses: %1</source>
        <translation>the game cannot load the bonus courses: %1</translation>
    </message>
    <message>
        <location line="+43"/>
        <source>the course set was opened again</source>
        <translation>the course set was opened again</translation>
    </message>
    <message>
        <location line="+41"/>
        <location line="+485"/>
        <source>no course set is open</source>
        <translation>no course set is open</translation>
    </message>
    <message>
        <location line="-481"/>
        <source>the course set is open read only: %1</source>
        <translation>the course set is open read only: %1</translation>
    </message>
    <message>
        <location line="+71"/>
        <location line="+325"/>
        <source>cannot compress course member %1</source>
        <translation>cannot compress course member %1</translation>
    </message>
    <message>
        <location line="-271"/>
        <source>the game cannot load the written %1: %2</source>
        <translation>the game cannot load the written %1: %2</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>the written %1 gives %2 courses, not %3</source>
        <translation>the written %1 gives %2 courses, not %3</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>round %1 reads back with another map</source>
        <translation>round %1 reads back with another map</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>records file</source>
        <translation>records file</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>bonus courses</source>
        <translation>bonus courses</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>records template</source>
        <translation>records template</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>cannot read back what was written</source>
        <translation>cannot read back what was written</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>%1 was changed on disk since it was opened (by another program); open the set again to see the changes</source>
        <translation>%1 was changed on disk since it was opened (by another program); open the set again to see the changes</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>cannot replace %1: %2</source>
        <translation>cannot replace %1: %2</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>; %1 could not be put back</source>
        <translation>; %1 could not be put back</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>the bonus rounds are played only after a set of ten main rounds is cleared; this set has %1 main rounds</source>
        <translation>the bonus rounds are played only after a set of ten main rounds is cleared; this set has %1 main rounds</translation>
    </message>
    <message>
        <location line="+251"/>
        <source>cannot remove %1: %2</source>
        <translation>cannot remove %1: %2</translation>
    </message>
    <message>
        <location line="+7"/>
        <location line="+75"/>
        <source>cannot write %1</source>
        <translation>cannot write %1</translation>
    </message>
    <message>
        <location line="-56"/>
        <source>%1 lies inside %2, which it would be copied from</source>
        <translation>%1 lies inside %2, which it would be copied from</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>%1 is not an empty folder</source>
        <translation>%1 is not an empty folder</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>cannot make %1: %2</source>
        <translation>cannot make %1: %2</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>cannot copy %1: %2</source>
        <translation>cannot copy %1: %2</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>cannot lock %1</source>
        <translation>cannot lock %1</translation>
    </message>
</context>
<context>
    <name>EditCourse</name>
    <message>
        <location filename="../tools/kavro-edit/model/EditCourse.cpp" line="+278"/>
        <source>a map is 32 to 511 tiles a side</source>
        <translation>a map is 32 to 511 tiles a side</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>nothing changes</source>
        <translation>nothing changes</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>a byte map holds tile codes 0 to 255 only</source>
        <translation>a byte map holds tile codes 0 to 255 only</translation>
    </message>
</context>
<context>
    <name>EditorWindow</name>
    <message>
        <location filename="../tools/kavro-edit/ui/EditorWindow.cpp" line="+44"/>
        <source>%1: did not finish (%2 of 3 laps)</source>
        <translation>%1: did not finish (%2 of 3 laps)</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>%1: %2  total %3</source>
        <translation>%1: %2  total %3</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>KAVRO course editor</source>
        <translation>KAVRO course editor</translation>
    </message>
    <message>
        <location line="+65"/>
        <source>column %1, row %2: tile %3 (%4)</source>
        <translation>column %1, row %2: tile %3 (%4)</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>wall</source>
        <translation>wall</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>road</source>
        <translation>road</translation>
    </message>
    <message>
        <location line="+41"/>
        <source>Editor</source>
        <translation>Editor</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Open Program Folder...</source>
        <translation>Open Program Folder...</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Open Course Folder...</source>
        <translation>Open Course Folder...</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Undo</source>
        <translation>Undo</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Redo</source>
        <translation>Redo</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Pencil</source>
        <translation>Pencil</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Rectangle</source>
        <translation>Rectangle</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Fill</source>
        <translation>Fill</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Line</source>
        <translation>Line</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+139"/>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <location line="-138"/>
        <source>Start Gate</source>
        <translation>Start Gate</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Check Gate</source>
        <translation>Check Gate</translation>
    </message>
    <message>
        <location line="+41"/>
        <source>Zoom In</source>
        <translation>Zoom In</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Zoom Out</source>
        <translation>Zoom Out</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Whole Map</source>
        <translation>Whole Map</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Grid</source>
        <translation>Grid</translation>
    </message>
    <message>
        <location line="-37"/>
        <source>Test Drive (F5)</source>
        <translation>Test Drive (F5)</translation>
    </message>
    <message>
        <location line="+82"/>
        <source>Courses</source>
        <translation>Courses</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>byte map (me2, 64 x 64)</source>
        <translation>byte map (me2, 64 x 64)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>word map (me3)</source>
        <translation>word map (me3)</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Apply Size</source>
        <translation>Apply Size</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Map form</source>
        <translation>Map form</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Size (tiles)</source>
        <translation>Size (tiles)</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Start gate direction</source>
        <translation>Start gate direction</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Check gate direction</source>
        <translation>Check gate direction</translation>
    </message>
    <message>
        <location line="-24"/>
        <location line="+30"/>
        <source>left</source>
        <translation>left</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>any x</source>
        <translation>any x</translation>
    </message>
    <message>
        <location line="-29"/>
        <location line="+29"/>
        <source>right</source>
        <translation>right</translation>
    </message>
    <message>
        <location line="-181"/>
        <source>Save As...</source>
        <translation>Save As...</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Save the course set into a new (empty) folder</source>
        <translation>Save the course set into a new (empty) folder</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>New Set...</source>
        <translation>New Set...</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Some courses have changes that are not saved. Start a new set anyway?</source>
        <translation>Some courses have changes that are not saved. Start a new set anyway?</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>A new (empty) folder for a set made from the program&apos;s courses</source>
        <translation>A new (empty) folder for a set made from the program&apos;s courses</translation>
    </message>
    <message>
        <location line="+25"/>
        <location line="+492"/>
        <source>Select</source>
        <translation>Select</translation>
    </message>
    <message>
        <location line="-476"/>
        <source>Region</source>
        <translation>Region</translation>
    </message>
    <message>
        <location line="+15"/>
        <location line="+41"/>
        <source>Copy</source>
        <translation>Copy</translation>
    </message>
    <message>
        <location line="-40"/>
        <source>Cut</source>
        <translation>Cut</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Paste</source>
        <translation>Paste</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Turn Right</source>
        <translation>Turn Right</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Turn Left</source>
        <translation>Turn Left</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Flip Across</source>
        <translation>Flip Across</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Flip Down</source>
        <translation>Flip Down</translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Add</source>
        <translation>Add</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>A new round (a plain loop) after the main rounds</source>
        <translation>A new round (a plain loop) after the main rounds</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>A copy of the round shown, after it</source>
        <translation>A copy of the round shown, after it</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Deletes the round shown</source>
        <translation>Deletes the round shown</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Up</source>
        <translation>Up</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Moves the round shown up</source>
        <translation>Moves the round shown up</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Down</source>
        <translation>Down</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Moves the round shown down</source>
        <translation>Moves the round shown down</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Bonus</source>
        <translation>Bonus</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Makes the round shown a bonus round, or a bonus round a main round</source>
        <translation>Makes the round shown a bonus round, or a bonus round a main round</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>The map grows or shrinks on the sides away from the anchor; new tiles get the fill tile</source>
        <translation>The map grows or shrinks on the sides away from the anchor; new tiles get the fill tile</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>top left</source>
        <translation>top left</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>top</source>
        <translation>top</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>top right</source>
        <translation>top right</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>middle</source>
        <translation>middle</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>bottom left</source>
        <translation>bottom left</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>bottom</source>
        <translation>bottom</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>bottom right</source>
        <translation>bottom right</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The tile that new map area and cut, moved or turned regions get</source>
        <translation>The tile that new map area and cut, moved or turned regions get</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Resize anchor</source>
        <translation>Resize anchor</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Fill tile</source>
        <translation>Fill tile</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>up</source>
        <translation>up</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>any y</source>
        <translation>any y</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>down</source>
        <translation>down</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Check gate number</source>
        <translation>Check gate number</translation>
    </message>
    <message>
        <location line="+5"/>
        <source> s</source>
        <translation> s</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Time allowance</source>
        <translation>Time allowance</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Lap extension</source>
        <translation>Lap extension</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Test drive laps</source>
        <translation>Test drive laps</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Course</source>
        <translation>Course</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Tiles</source>
        <translation>Tiles</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Use Suggested Allowance</source>
        <translation>Use Suggested Allowance</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Checks</source>
        <translation>Checks</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>Some courses have changes that are not saved. Open another set anyway?</source>
        <translation>Some courses have changes that are not saved. Open another set anyway?</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Open a program folder (the folder that holds data/)</source>
        <translation>Open a program folder (the folder that holds data/)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Open a folder of your own course set</source>
        <translation>Open a folder of your own course set</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>The course set of %1 cannot be opened: %2</source>
        <translation>The course set of %1 cannot be opened: %2</translation>
    </message>
    <message>
        <location line="+35"/>
        <location line="+466"/>
        <source>KAVRO course editor - %1%2</source>
        <translation>KAVRO course editor - %1%2</translation>
    </message>
    <message>
        <location line="-465"/>
        <source> [read only]</source>
        <translation> [read only]</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The course set of %1 is open read only: %2. It can be viewed and tried, not saved.</source>
        <translation>The course set of %1 is open read only: %2. It can be viewed and tried, not saved.</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Round %1</source>
        <translation>Round %1</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>  (bonus)</source>
        <translation>  (bonus)</translation>
    </message>
    <message>
        <location line="+79"/>
        <source>column %1, row %2</source>
        <translation>column %1, row %2</translation>
    </message>
    <message>
        <location line="+81"/>
        <source>Copied %1 x %2 tiles</source>
        <translation>Copied %1 x %2 tiles</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Click to put the tiles down (again for more copies); Escape ends</source>
        <translation>Click to put the tiles down (again for more copies); Escape ends</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Regions cannot be turned: the tile pictures are not loaded, so the editor cannot tell which tile is which turned.</source>
        <translation>Regions cannot be turned: the tile pictures are not loaded, so the editor cannot tell which tile is which turned.</translation>
    </message>
    <message>
        <location line="+64"/>
        <source>automatic driver: waits for the editing to pause</source>
        <translation>automatic driver: waits for the editing to pause</translation>
    </message>
    <message>
        <location line="+41"/>
        <source>  (column %1, row %2)</source>
        <translation>  (column %1, row %2)</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>all checks pass</source>
        <translation>all checks pass</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>the quick checks pass; the automatic driver is on its way</source>
        <translation>the quick checks pass; the automatic driver is on its way</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>automatic driver: waits until the checks above pass</source>
        <translation>automatic driver: waits until the checks above pass</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>automatic driver: driving three laps...</source>
        <translation>automatic driver: driving three laps...</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>full skill</source>
        <translation>full skill</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>novice</source>
        <translation>novice</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>suggested allowance: %1 s, lap extension %2 s</source>
        <translation>suggested allowance: %1 s, lap extension %2 s</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>The course set was not saved: it is open read only (%1).</source>
        <translation>The course set was not saved: it is open read only (%1).</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Nothing to save: no course differs from the files</source>
        <translation>Nothing to save: no course differs from the files</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>round %1: %2</source>
        <translation>round %1: %2</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Some courses fail their checks:
%1
Save anyway?</source>
        <translation>Some courses fail their checks:
%1
Save anyway?</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Saving clears the rankings of rounds %1: the map was changed, so the times recorded on it no longer stand.
Save now?</source>
        <translation>Saving clears the rankings of rounds %1: the map was changed, so the times recorded on it no longer stand.
Save now?</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Saving clears the rankings of round %1: the map was changed, so the times recorded on it no longer stand.
Save now?</source>
        <translation>Saving clears the rankings of round %1: the map was changed, so the times recorded on it no longer stand.
Save now?</translation>
    </message>
    <message>
        <location line="-34"/>
        <source>The course set was not saved; the files are as they were.
%1</source>
        <translation>The course set was not saved; the files are as they were.
%1</translation>
    </message>
    <message>
        <location line="-174"/>
        <source>One tile had no turned tile in the sheet and stayed as it was (tile %1)</source>
        <translation>One tile had no turned tile in the sheet and stayed as it was (tile %1)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 tiles had no turned tile in the sheet and stayed as they were (the first tile %2)</source>
        <translation>%1 tiles had no turned tile in the sheet and stayed as they were (the first tile %2)</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>One tile had no turned tile in the sheet and stayed as it was (tile %1 at column %2, row %3)</source>
        <translation>One tile had no turned tile in the sheet and stayed as it was (tile %1 at column %2, row %3)</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>%1 tiles had no turned tile in the sheet and stayed as they were (the first tile %2 at column %3, row %4)</source>
        <translation>%1 tiles had no turned tile in the sheet and stayed as they were (the first tile %2 at column %3, row %4)</translation>
    </message>
    <message>
        <location line="+170"/>
        <source>Saved %1</source>
        <translation>Saved %1</translation>
    </message>
    <message>
        <location line="+42"/>
        <source>The course set was not saved into %1: %2</source>
        <translation>The course set was not saved into %1: %2</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Saved as %1; the game runs on it with: kavro --courses %1</source>
        <translation>Saved as %1; the game runs on it with: kavro --courses %1</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>The program&apos;s course set cannot be read: %1</source>
        <translation>The program&apos;s course set cannot be read: %1</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>No new set was made in %1: %2</source>
        <translation>No new set was made in %1: %2</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>The round list changes in the files at the next save</source>
        <translation>The round list changes in the files at the next save</translation>
    </message>
    <message>
        <location line="+12"/>
        <location line="+12"/>
        <source>The set holds 16 rounds, the most the game loads: delete one first.</source>
        <translation>The set holds 16 rounds, the most the game loads: delete one first.</translation>
    </message>
    <message>
        <location line="+11"/>
        <location line="+25"/>
        <source>A set keeps one main round at least.</source>
        <translation>A set keeps one main round at least.</translation>
    </message>
    <message>
        <location line="-20"/>
        <source>Delete round %1 with its rankings and replays?</source>
        <translation>Delete round %1 with its rankings and replays?</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Delete round %1?</source>
        <translation>Delete round %1?</translation>
    </message>
    <message>
        <location line="+53"/>
        <source>Test drive: Escape returns to the editor</source>
        <translation>Test drive: Escape returns to the editor</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>The car stopped at column %1, row %2</source>
        <translation>The car stopped at column %1, row %2</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Some courses have changes that are not saved. Quit anyway?</source>
        <translation>Some courses have changes that are not saved. Quit anyway?</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <location filename="../platform/MainWindow.cpp" line="+122"/>
        <source>&amp;Quit Game</source>
        <translation>&amp;Quit Game</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Full Screen</source>
        <translation>&amp;Full Screen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Window Mode</source>
        <translation>&amp;Window Mode</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Normal</source>
        <translation>Normal</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Reverse1</source>
        <translation>Reverse1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Reverse2</source>
        <translation>Reverse2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;About...</source>
        <translation>&amp;About...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ghost Car</source>
        <translation>Ghost Car</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>&amp;Game</source>
        <translation>&amp;Game</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>&amp;Option</source>
        <translation>&amp;Option</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Key Config</source>
        <translation>Key Config</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>&amp;Help</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <location filename="../platform/PlayerMenu.cpp" line="+17"/>
        <source>Window &amp;Size</source>
        <translation>Window &amp;Size</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1x  (%2 x %3)</source>
        <translation>%1x  (%2 x %3)</translation>
    </message>
    <message>
        <location line="+57"/>
        <source>&amp;Controls...</source>
        <translation>&amp;Controls...</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>&amp;Hints</source>
        <translation>&amp;Hints</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>&amp;Quick Retry</source>
        <translation>&amp;Quick Retry</translation>
    </message>
</context>
<context>
    <name>MapView</name>
    <message>
        <location filename="../tools/kavro-edit/ui/MapView.cpp" line="+434"/>
        <source>START GATE</source>
        <translation>START GATE</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>CHECK GATE</source>
        <translation>CHECK GATE</translation>
    </message>
</context>
<context>
    <name>Messages</name>
    <message>
        <location filename="../base/Messages.cpp" line="+16"/>
        <source>コースデータの読み込みに失敗しました。</source>
        <translation>The course data could not be loaded.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>コースデータが異常です。</source>
        <translation>The course data is damaged.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>コースデータの定義ファイルが異常です。</source>
        <translation>The course data&apos;s definition file is damaged.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>以下のファイルが見つかりません。
&apos;normal.da_&apos;
</source>
        <translation>The following file was not found.
&apos;normal.da_&apos;
</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>記録ファイルが作成できませんでした。</source>
        <translation>The records file could not be created.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>記録ファイルが読み込めませんでした。</source>
        <translation>The records file could not be read.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>コースデータのプレフィックス名が長すぎます。</source>
        <translation>The course data&apos;s prefix name is too long.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>以下のファイルが見つかりません。
&apos;kavro.msk&apos;
</source>
        <translation>The following file was not found.
&apos;kavro.msk&apos;
</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>以下のファイルが異常です。
&apos;kavro.msk&apos;
</source>
        <translation>The following file is damaged.
&apos;kavro.msk&apos;
</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>コースの追加に失敗しました。</source>
        <translation>The courses could not be added.</translation>
    </message>
    <message>
        <location filename="../gfx/Graphics.cpp" line="+54"/>
        <source>ビデオメモリが足りません。</source>
        <translation>There is not enough video memory.</translation>
    </message>
    <message>
        <location line="+56"/>
        <source>LoadImage Failed</source>
        <translation>LoadImage Failed</translation>
    </message>
    <message>
        <location line="+74"/>
        <source>CreateSurface Failed!</source>
        <translation>CreateSurface Failed!</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>DDLoadPalette Failed</source>
        <translation>DDLoadPalette Failed</translation>
    </message>
    <message>
        <location filename="../race/Race.cpp" line="+31"/>
        <source>メモリが不足しています。</source>
        <translation>There is not enough memory.</translation>
    </message>
    <message>
        <location filename="../base/RecordFolder.cpp" line="+20"/>
        <source>正しいﾌｫﾙﾀﾞを指定して下さい</source>
        <translation>Please give a valid folder.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>指定したﾌｫﾙﾀﾞには保存できません。
書き込み可能なﾌｫﾙﾀﾞを指定して下さい。</source>
        <translation>The records cannot be saved in this folder.
Please give a folder that can be written.</translation>
    </message>
    <message>
        <location filename="../screens/Results.cpp" line="+27"/>
        <source>リプレイファイルが保存できませんでした。</source>
        <translation>The replay file could not be saved.</translation>
    </message>
</context>
<context>
    <name>RecordFolder</name>
    <message>
        <location filename="../base/RecordFolder.cpp" line="-8"/>
        <source>記録ﾃﾞｰﾀの保存ﾌｫﾙﾀﾞ</source>
        <translation>Record Data Folder</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>記録ﾃﾞｰﾀを保存するﾌｫﾙﾀﾞ：</source>
        <translation>Folder for the record data:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>※このﾌｫﾙﾀﾞにはﾀｲﾑ・ﾘﾌﾟﾚｲﾃﾞｰﾀが保存されます。</source>
        <translation>* The times and the replays are saved in this folder.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>保存しない</source>
        <translation>Do Not Save</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>ｹﾞｰﾑの記録ﾃﾞｰﾀを保存する既存のﾌｫﾙﾀﾞを選択して下さい。</source>
        <translation>Choose an existing folder for the game&apos;s record data.</translation>
    </message>
</context>
<context>
    <name>TilePalette</name>
    <message>
        <location filename="../tools/kavro-edit/ui/TilePalette.cpp" line="+27"/>
        <source>tile %1 (%2)</source>
        <translation>tile %1 (%2)</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>wall</source>
        <translation>wall</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>road</source>
        <translation>road</translation>
    </message>
</context>
<context>
    <name>Validation</name>
    <message>
        <location filename="../tools/kavro-edit/model/Validation.cpp" line="+241"/>
        <source>%1 has no direction</source>
        <translation>%1 has no direction</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 is an empty rectangle</source>
        <translation>%1 is an empty rectangle</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 does not lie on the road</source>
        <translation>%1 does not lie on the road</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>down</source>
        <translation>down</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>up</source>
        <translation>up</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>right</source>
        <translation>right</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>left</source>
        <translation>left</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 or %2</source>
        <translation>%1 or %2</translation>
    </message>
    <message>
        <location line="+36"/>
        <source>the map has no tiles</source>
        <translation>the map has no tiles</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>the start tile is not on the road</source>
        <translation>the start tile is not on the road</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>the start tile lies outside the map</source>
        <translation>the start tile lies outside the map</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>the car&apos;s box on the start tile touches a wall</source>
        <translation>the car&apos;s box on the start tile touches a wall</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>the road reaches the map&apos;s edge</source>
        <translation>the road reaches the map&apos;s edge</translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+11"/>
        <location line="+93"/>
        <source>the start gate</source>
        <translation>the start gate</translation>
    </message>
    <message>
        <location line="-102"/>
        <source>the check gate is the start gate</source>
        <translation>the check gate is the start gate</translation>
    </message>
    <message>
        <location line="+4"/>
        <location line="+6"/>
        <location line="+92"/>
        <source>the check gate</source>
        <translation>the check gate</translation>
    </message>
    <message>
        <location line="-89"/>
        <source>%1 does not reach from wall to wall</source>
        <translation>%1 does not reach from wall to wall</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>the start does not lie before the start gate</source>
        <translation>the start does not lie before the start gate</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>the way round the lap does not pass the check gate in its direction</source>
        <translation>the way round the lap does not pass the check gate in its direction</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>the way round the lap does not come back through the start gate in its direction</source>
        <translation>the way round the lap does not come back through the start gate in its direction</translation>
    </message>
    <message>
        <location line="+40"/>
        <source>a wall shape holds the car</source>
        <translation>a wall shape holds the car</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>the automatic driver finds no way round the lap</source>
        <translation>the automatic driver finds no way round the lap</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>%1&apos;s direction is %2, but the laps cross it going %3</source>
        <translation>%1&apos;s direction is %2, but the laps cross it going %3</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>the automatic driver does not finish three laps (%1 done)</source>
        <translation>the automatic driver does not finish three laps (%1 done)</translation>
    </message>
</context>
</TS>

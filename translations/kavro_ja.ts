<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja">
<context>
    <name>AboutDialog</name>
    <message>
        <location filename="../platform/Dialogs.cpp" line="+91"/>
        <source>ﾊﾞｰｼﾞｮﾝ情報 KAVRO</source>
        <translation>ﾊﾞｰｼﾞｮﾝ情報 KAVRO</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>MIDI ﾌｧｲﾙ演奏 (GS/XG)</source>
        <translation>MIDI ﾌｧｲﾙ演奏 (GS/XG)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>MIDI ｼｰｹﾝｻ・効果音 (GM)</source>
        <translation>MIDI ｼｰｹﾝｻ・効果音 (GM)</translation>
    </message>
</context>
<context>
    <name>ControlsDialog</name>
    <message>
        <location filename="../input/Controls.cpp" line="+18"/>
        <source>Steer left</source>
        <translation>ハンドル左</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Steer right</source>
        <translation>ハンドル右</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Throttle</source>
        <translation>アクセル</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Brake</source>
        <translation>ブレーキ</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Button 1</source>
        <translation>ボタン1</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Button 2</source>
        <translation>ボタン2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Retry</source>
        <translation>リトライ</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Pause</source>
        <translation>ポーズ</translation>
    </message>
    <message>
        <location filename="../platform/ControlsDialog.cpp" line="+20"/>
        <source>NORMAL</source>
        <translation>ノーマル</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>REV1</source>
        <translation>リバース1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>REV2</source>
        <translation>リバース2</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Button %1</source>
        <translation>ボタン %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Axis %1 -</source>
        <translation>軸 %1 -</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Axis %1 +</source>
        <translation>軸 %1 +</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Use these controls</source>
        <translation>この操作設定を使う</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Controls</source>
        <translation>操作設定</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Off: the Key Config layouts and the fixed joystick mapping</source>
        <translation>オフ: キー設定の配置と固定のジョイスティック割り当て</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Action</source>
        <translation>操作</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Key</source>
        <translation>キー</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Pad</source>
        <translation>パッド</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Presets:</source>
        <translation>プリセット:</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Click a cell, then press a key or a pad button, or move a stick.</source>
        <translation>欄をクリックしてから、キーかパッドのボタンを押すか、スティックを動かして下さい。</translation>
    </message>
    <message>
        <location line="+37"/>
        <source>press a key...</source>
        <translation>キーを押して下さい...</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>use the pad...</source>
        <translation>パッドを操作して下さい...</translation>
    </message>
    <message>
        <location line="+81"/>
        <source>That key keeps its own use: choose another (Escape: leave as it was).</source>
        <translation>このキーは決まった用途があります。別のキーを選んで下さい (Escape: 元のまま)。</translation>
    </message>
</context>
<context>
    <name>CourseSet</name>
    <message>
        <location filename="../tools/kavro-edit/model/CourseSet.cpp" line="+157"/>
        <source>cannot write in the folder of %1: %2</source>
        <translation>%1 のフォルダに書き込めません: %2</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>cannot write %1: %2</source>
        <translation>%1 に書き込めません: %2</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>it is no course archive</source>
        <translation>コースアーカイブではありません</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>it has more than %1 members</source>
        <translation>メンバーが %1 個を超えています</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>member %1 is cut short</source>
        <translation>メンバー %1 が途中で切れています</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>member %1 is malformed</source>
        <translation>メンバー %1 が壊れています</translation>
    </message>
    <message>
        <location line="+50"/>
        <source>%1 is not a folder</source>
        <translation>%1 はフォルダではありません</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>another course editor has this course set open</source>
        <translation>別のコースエディタがこのコースセットを開いています</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>the game is running on this course set</source>
        <translation>このコースセットでゲームが動いています</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>the course set cannot be locked: %1</source>
        <translation>コースセットをロックできません: %1</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>opened for checking only</source>
        <translation>チェック専用に開きました</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>no records file %1 nor its template %2</source>
        <translation>記録ファイル %1 もそのテンプレート %2 もありません</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>cannot read %1</source>
        <translation>%1 が読み込めません</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>cannot read the course archive %1</source>
        <translation>コースアーカイブ %1 が読み込めません</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>the course archive %1 is damaged: %2</source>
        <translation>コースアーカイブ %1 が壊れています: %2</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>the archive&apos;s bonus course blocks are damaged</source>
        <translation>アーカイブのボーナスコースのブロックが壊れています</translation>
    </message>
    <message>
        <location line="+5"/>
        <location line="+640"/>
        <source>cannot read %1: %2</source>
        <translation>%1 が読み込めません: %2</translation>
    </message>
    <message>
        <location line="-635"/>
        <source>the game cannot load %1: %2</source>
        <translation>ゲームが %1 を読み込めません: %2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 lists no course</source>
        <translation>%1 にコースがありません</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>the game cannot load the bonus courses: %1</source>
        <translation>ゲームがボーナスコースを読み込めません: %1</translation>
    </message>
    <message>
        <location line="+43"/>
        <source>the course set was opened again</source>
        <translation>コースセットが開き直されました</translation>
    </message>
    <message>
        <location line="+41"/>
        <location line="+485"/>
        <source>no course set is open</source>
        <translation>コースセットが開かれていません</translation>
    </message>
    <message>
        <location line="-481"/>
        <source>the course set is open read only: %1</source>
        <translation>コースセットは読み取り専用で開かれています: %1</translation>
    </message>
    <message>
        <location line="+71"/>
        <location line="+325"/>
        <source>cannot compress course member %1</source>
        <translation>コースのメンバー %1 を圧縮できません</translation>
    </message>
    <message>
        <location line="-271"/>
        <source>the game cannot load the written %1: %2</source>
        <translation>書き込んだ%1をゲームが読み込めません: %2</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>the written %1 gives %2 courses, not %3</source>
        <translation>書き込んだ%1のコース数が %3 ではなく %2 です</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>round %1 reads back with another map</source>
        <translation>ラウンド %1 を読み直すと別のマップになります</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>records file</source>
        <translation>記録ファイル</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>bonus courses</source>
        <translation>ボーナスコース</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>records template</source>
        <translation>記録ファイルのテンプレート</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>cannot read back what was written</source>
        <translation>書き込んだ内容を読み直せません</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>%1 was changed on disk since it was opened (by another program); open the set again to see the changes</source>
        <translation>%1 は開いた後に(別のプログラムによって)ディスク上で変更されました。変更を見るにはセットを開き直してください</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>cannot replace %1: %2</source>
        <translation>%1 を置き換えられません: %2</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>; %1 could not be put back</source>
        <translation>。%1 は元に戻せませんでした</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>the bonus rounds are played only after a set of ten main rounds is cleared; this set has %1 main rounds</source>
        <translation>ボーナスラウンドは、メインラウンド 10 個のセットをすべてクリアしたあとにだけ遊べます。このセットのメインラウンドは %1 個です</translation>
    </message>
    <message>
        <location line="+251"/>
        <source>cannot remove %1: %2</source>
        <translation>%1 を削除できません: %2</translation>
    </message>
    <message>
        <location line="+7"/>
        <location line="+75"/>
        <source>cannot write %1</source>
        <translation>%1 を書き込めません</translation>
    </message>
    <message>
        <location line="-56"/>
        <source>%1 lies inside %2, which it would be copied from</source>
        <translation>%1 はコピー元の %2 の中にあります</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>%1 is not an empty folder</source>
        <translation>%1 は空のフォルダではありません</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>cannot make %1: %2</source>
        <translation>%1 を作成できません: %2</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>cannot copy %1: %2</source>
        <translation>%1 をコピーできません: %2</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>cannot lock %1</source>
        <translation>%1 をロックできません</translation>
    </message>
</context>
<context>
    <name>EditCourse</name>
    <message>
        <location filename="../tools/kavro-edit/model/EditCourse.cpp" line="+278"/>
        <source>a map is 32 to 511 tiles a side</source>
        <translation>マップの一辺は 32 から 511 タイルです</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>nothing changes</source>
        <translation>変わるところがありません</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>a byte map holds tile codes 0 to 255 only</source>
        <translation>バイトマップに置けるのはタイル番号 0 から 255 だけです</translation>
    </message>
</context>
<context>
    <name>EditorWindow</name>
    <message>
        <location filename="../tools/kavro-edit/ui/EditorWindow.cpp" line="+44"/>
        <source>%1: did not finish (%2 of 3 laps)</source>
        <translation>%1: 完走できませんでした (3 周中 %2 周)</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>%1: %2  total %3</source>
        <translation>%1: %2  合計 %3</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>KAVRO course editor</source>
        <translation>KAVRO コースエディタ</translation>
    </message>
    <message>
        <location line="+65"/>
        <source>column %1, row %2: tile %3 (%4)</source>
        <translation>列 %1、行 %2: タイル %3 (%4)</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>wall</source>
        <translation>壁</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>road</source>
        <translation>道</translation>
    </message>
    <message>
        <location line="+41"/>
        <source>Editor</source>
        <translation>エディタ</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Open Program Folder...</source>
        <translation>プログラムフォルダを開く...</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Open Course Folder...</source>
        <translation>コースフォルダを開く...</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Undo</source>
        <translation>元に戻す</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Redo</source>
        <translation>やり直す</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Pencil</source>
        <translation>鉛筆</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Rectangle</source>
        <translation>四角形</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Fill</source>
        <translation>塗りつぶし</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Line</source>
        <translation>直線</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+139"/>
        <source>Start</source>
        <translation>スタート</translation>
    </message>
    <message>
        <location line="-138"/>
        <source>Start Gate</source>
        <translation>スタートゲート</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Check Gate</source>
        <translation>チェックゲート</translation>
    </message>
    <message>
        <location line="+41"/>
        <source>Zoom In</source>
        <translation>拡大</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Zoom Out</source>
        <translation>縮小</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Whole Map</source>
        <translation>マップ全体</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Grid</source>
        <translation>グリッド</translation>
    </message>
    <message>
        <location line="-37"/>
        <source>Test Drive (F5)</source>
        <translation>テスト走行 (F5)</translation>
    </message>
    <message>
        <location line="+82"/>
        <source>Courses</source>
        <translation>コース一覧</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>byte map (me2, 64 x 64)</source>
        <translation>バイトマップ (me2、64 x 64)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>word map (me3)</source>
        <translation>ワードマップ (me3)</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Apply Size</source>
        <translation>サイズを適用</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Map form</source>
        <translation>マップ形式</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Size (tiles)</source>
        <translation>サイズ (タイル)</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Start gate direction</source>
        <translation>スタートゲートの向き</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Check gate direction</source>
        <translation>チェックゲートの向き</translation>
    </message>
    <message>
        <location line="-24"/>
        <location line="+30"/>
        <source>left</source>
        <translation>左</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>any x</source>
        <translation>左右どちらも</translation>
    </message>
    <message>
        <location line="-29"/>
        <location line="+29"/>
        <source>right</source>
        <translation>右</translation>
    </message>
    <message>
        <location line="-181"/>
        <source>Save As...</source>
        <translation>名前を付けて保存...</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Save the course set into a new (empty) folder</source>
        <translation>コースセットを新しい（空の）フォルダに保存</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>New Set...</source>
        <translation>新しいセット...</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Some courses have changes that are not saved. Start a new set anyway?</source>
        <translation>保存していない変更のあるコースがあります。それでも新しいセットを始めますか？</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>A new (empty) folder for a set made from the program&apos;s courses</source>
        <translation>プログラムのコースから作るセットの新しい（空の）フォルダ</translation>
    </message>
    <message>
        <location line="+25"/>
        <location line="+492"/>
        <source>Select</source>
        <translation>選択</translation>
    </message>
    <message>
        <location line="-476"/>
        <source>Region</source>
        <translation>範囲</translation>
    </message>
    <message>
        <location line="+15"/>
        <location line="+41"/>
        <source>Copy</source>
        <translation>コピー</translation>
    </message>
    <message>
        <location line="-40"/>
        <source>Cut</source>
        <translation>切り取り</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Paste</source>
        <translation>貼り付け</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Turn Right</source>
        <translation>右に回転</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Turn Left</source>
        <translation>左に回転</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Flip Across</source>
        <translation>左右反転</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Flip Down</source>
        <translation>上下反転</translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Add</source>
        <translation>追加</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>A new round (a plain loop) after the main rounds</source>
        <translation>メインラウンドのあとに新しいラウンド（単純な周回路）</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>A copy of the round shown, after it</source>
        <translation>表示中のラウンドの複製をそのあとに</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Delete</source>
        <translation>削除</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Deletes the round shown</source>
        <translation>表示中のラウンドを削除します</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Up</source>
        <translation>上へ</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Moves the round shown up</source>
        <translation>表示中のラウンドを上へ移動します</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Down</source>
        <translation>下へ</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Moves the round shown down</source>
        <translation>表示中のラウンドを下へ移動します</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Bonus</source>
        <translation>ボーナス</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Makes the round shown a bonus round, or a bonus round a main round</source>
        <translation>表示中のラウンドをボーナスラウンドに、ボーナスラウンドをメインラウンドにします</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>The map grows or shrinks on the sides away from the anchor; new tiles get the fill tile</source>
        <translation>マップは基準の反対側で広がり、または縮みます。新しいタイルは埋めるタイルになります</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>top left</source>
        <translation>左上</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>top</source>
        <translation>上</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>top right</source>
        <translation>右上</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>middle</source>
        <translation>中央</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>bottom left</source>
        <translation>左下</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>bottom</source>
        <translation>下</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>bottom right</source>
        <translation>右下</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The tile that new map area and cut, moved or turned regions get</source>
        <translation>新しいマップ領域と、切り取り・移動・回転した範囲に置くタイル</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Resize anchor</source>
        <translation>サイズ変更の基準</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Fill tile</source>
        <translation>埋めるタイル</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>up</source>
        <translation>上</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>any y</source>
        <translation>上下どちらも</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>down</source>
        <translation>下</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Check gate number</source>
        <translation>チェックゲートの番号</translation>
    </message>
    <message>
        <location line="+5"/>
        <source> s</source>
        <translation> 秒</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Time allowance</source>
        <translation>制限時間</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Lap extension</source>
        <translation>周回ごとの延長</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Test drive laps</source>
        <translation>テスト走行の周回数</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Course</source>
        <translation>コース</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Tiles</source>
        <translation>タイル</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Use Suggested Allowance</source>
        <translation>提案された制限時間を使う</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Checks</source>
        <translation>チェック</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>Some courses have changes that are not saved. Open another set anyway?</source>
        <translation>保存していない変更のあるコースがあります。それでも別のセットを開きますか?</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Open a program folder (the folder that holds data/)</source>
        <translation>プログラムフォルダ (data/ のあるフォルダ) を開く</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Open a folder of your own course set</source>
        <translation>自作のコースセットのフォルダを開く</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>The course set of %1 cannot be opened: %2</source>
        <translation>%1 のコースセットを開けません: %2</translation>
    </message>
    <message>
        <location line="+35"/>
        <location line="+466"/>
        <source>KAVRO course editor - %1%2</source>
        <translation>KAVRO コースエディタ - %1%2</translation>
    </message>
    <message>
        <location line="-465"/>
        <source> [read only]</source>
        <translation> [読み取り専用]</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The course set of %1 is open read only: %2. It can be viewed and tried, not saved.</source>
        <translation>%1 のコースセットは読み取り専用で開かれています: %2。表示と試走はできますが、保存はできません。</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Round %1</source>
        <translation>ラウンド %1</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>  (bonus)</source>
        <translation>  (ボーナス)</translation>
    </message>
    <message>
        <location line="+79"/>
        <source>column %1, row %2</source>
        <translation>列 %1、行 %2</translation>
    </message>
    <message>
        <location line="+81"/>
        <source>Copied %1 x %2 tiles</source>
        <translation>%1 x %2 タイルをコピーしました</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Click to put the tiles down (again for more copies); Escape ends</source>
        <translation>クリックでタイルを置きます（もう一度で複製を追加）。Escape で終わります</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Regions cannot be turned: the tile pictures are not loaded, so the editor cannot tell which tile is which turned.</source>
        <translation>範囲を回転できません: タイルの画像が読み込まれていないため、どのタイルがどのタイルの回転かわかりません。</translation>
    </message>
    <message>
        <location line="+64"/>
        <source>automatic driver: waits for the editing to pause</source>
        <translation>自動ドライバー: 編集が止まるのを待っています</translation>
    </message>
    <message>
        <location line="+41"/>
        <source>  (column %1, row %2)</source>
        <translation>  (列 %1、行 %2)</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>all checks pass</source>
        <translation>すべてのチェックに合格しました</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>the quick checks pass; the automatic driver is on its way</source>
        <translation>簡易チェックに合格しました。自動ドライバーが走行中です</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>automatic driver: waits until the checks above pass</source>
        <translation>自動ドライバー: 上のチェックに合格するまで待っています</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>automatic driver: driving three laps...</source>
        <translation>自動ドライバー: 3 周走行中...</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>full skill</source>
        <translation>上級</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>novice</source>
        <translation>初心者</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>suggested allowance: %1 s, lap extension %2 s</source>
        <translation>提案する制限時間: %1 秒、周回ごとの延長 %2 秒</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>The course set was not saved: it is open read only (%1).</source>
        <translation>コースセットは保存されませんでした: 読み取り専用で開かれています (%1)。</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Nothing to save: no course differs from the files</source>
        <translation>保存するものはありません: ファイルと違うコースはありません</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>round %1: %2</source>
        <translation>ラウンド %1: %2</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Some courses fail their checks:
%1
Save anyway?</source>
        <translation>チェックに合格しないコースがあります:
%1
それでも保存しますか?</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Saving clears the rankings of rounds %1: the map was changed, so the times recorded on it no longer stand.
Save now?</source>
        <translation>保存するとラウンド %1 のランキングが消去されます: マップが変わったため、記録されたタイムはもう有効ではありません。
保存しますか?</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Saving clears the rankings of round %1: the map was changed, so the times recorded on it no longer stand.
Save now?</source>
        <translation>保存するとラウンド %1 のランキングが消去されます: マップが変わったため、記録されたタイムはもう有効ではありません。
保存しますか?</translation>
    </message>
    <message>
        <location line="-34"/>
        <source>The course set was not saved; the files are as they were.
%1</source>
        <translation>コースセットは保存されませんでした。ファイルは元のままです。
%1</translation>
    </message>
    <message>
        <location line="-174"/>
        <source>One tile had no turned tile in the sheet and stayed as it was (tile %1)</source>
        <translation>1 個のタイルはシートに回転したタイルがなく、そのままです（タイル %1）</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 tiles had no turned tile in the sheet and stayed as they were (the first tile %2)</source>
        <translation>%1 個のタイルはシートに回転したタイルがなく、そのままです（最初のタイル %2）</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>One tile had no turned tile in the sheet and stayed as it was (tile %1 at column %2, row %3)</source>
        <translation>1 個のタイルはシートに回転したタイルがなく、そのままです（%2 列 %3 行のタイル %1）</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>%1 tiles had no turned tile in the sheet and stayed as they were (the first tile %2 at column %3, row %4)</source>
        <translation>%1 個のタイルはシートに回転したタイルがなく、そのままです（最初のタイルは %3 列 %4 行のタイル %2）</translation>
    </message>
    <message>
        <location line="+170"/>
        <source>Saved %1</source>
        <translation>%1 を保存しました</translation>
    </message>
    <message>
        <location line="+42"/>
        <source>The course set was not saved into %1: %2</source>
        <translation>コースセットを %1 に保存できませんでした: %2</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Saved as %1; the game runs on it with: kavro --courses %1</source>
        <translation>%1 に保存しました。ゲームは kavro --courses %1 で遊べます</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>The program&apos;s course set cannot be read: %1</source>
        <translation>プログラムのコースセットを読み込めません: %1</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>No new set was made in %1: %2</source>
        <translation>%1 に新しいセットを作れませんでした: %2</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>The round list changes in the files at the next save</source>
        <translation>ラウンドの一覧は次の保存でファイルに反映されます</translation>
    </message>
    <message>
        <location line="+12"/>
        <location line="+12"/>
        <source>The set holds 16 rounds, the most the game loads: delete one first.</source>
        <translation>セットにはゲームが読み込める最大の 16 ラウンドがあります。先にひとつ削除してください。</translation>
    </message>
    <message>
        <location line="+11"/>
        <location line="+25"/>
        <source>A set keeps one main round at least.</source>
        <translation>セットには少なくともひとつのメインラウンドが必要です。</translation>
    </message>
    <message>
        <location line="-20"/>
        <source>Delete round %1 with its rankings and replays?</source>
        <translation>ラウンド %1 をランキングとリプレイごと削除しますか？</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Delete round %1?</source>
        <translation>ラウンド %1 を削除しますか？</translation>
    </message>
    <message>
        <location line="+53"/>
        <source>Test drive: Escape returns to the editor</source>
        <translation>テスト走行: Escape でエディタに戻ります</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>The car stopped at column %1, row %2</source>
        <translation>車は列 %1、行 %2 で止まりました</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Some courses have changes that are not saved. Quit anyway?</source>
        <translation>保存していない変更のあるコースがあります。それでも終了しますか?</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <location filename="../platform/MainWindow.cpp" line="+122"/>
        <source>&amp;Quit Game</source>
        <translation>ゲーム終了(&amp;Q)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Full Screen</source>
        <translation>フルスクリーン(&amp;F)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Window Mode</source>
        <translation>ウィンドウモード(&amp;W)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Normal</source>
        <translation>ノーマル</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Reverse1</source>
        <translation>リバース1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Reverse2</source>
        <translation>リバース2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;About...</source>
        <translation>バージョン情報(&amp;A)...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ghost Car</source>
        <translation>ゴーストカー</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>&amp;Game</source>
        <translation>ゲーム(&amp;G)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>&amp;Option</source>
        <translation>オプション(&amp;O)</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Key Config</source>
        <translation>キー設定</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>&amp;Help</source>
        <translation>ヘルプ(&amp;H)</translation>
    </message>
    <message>
        <location filename="../platform/PlayerMenu.cpp" line="+17"/>
        <source>Window &amp;Size</source>
        <translation>ウィンドウサイズ(&amp;S)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1x  (%2 x %3)</source>
        <translation>%1倍  (%2 x %3)</translation>
    </message>
    <message>
        <location line="+57"/>
        <source>&amp;Controls...</source>
        <translation>操作設定(&amp;C)...</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>&amp;Hints</source>
        <translation>ヒント(&amp;H)</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>&amp;Quick Retry</source>
        <translation>クイックリトライ(&amp;Q)</translation>
    </message>
</context>
<context>
    <name>MapView</name>
    <message>
        <location filename="../tools/kavro-edit/ui/MapView.cpp" line="+434"/>
        <source>START GATE</source>
        <translation>スタートゲート</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>CHECK GATE</source>
        <translation>チェックゲート</translation>
    </message>
</context>
<context>
    <name>Messages</name>
    <message>
        <location filename="../base/Messages.cpp" line="+16"/>
        <source>コースデータの読み込みに失敗しました。</source>
        <translation>コースデータの読み込みに失敗しました。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>コースデータが異常です。</source>
        <translation>コースデータが異常です。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>コースデータの定義ファイルが異常です。</source>
        <translation>コースデータの定義ファイルが異常です。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>以下のファイルが見つかりません。
&apos;normal.da_&apos;
</source>
        <translation>以下のファイルが見つかりません。
&apos;normal.da_&apos;
</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>記録ファイルが作成できませんでした。</source>
        <translation>記録ファイルが作成できませんでした。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>記録ファイルが読み込めませんでした。</source>
        <translation>記録ファイルが読み込めませんでした。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>コースデータのプレフィックス名が長すぎます。</source>
        <translation>コースデータのプレフィックス名が長すぎます。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>以下のファイルが見つかりません。
&apos;kavro.msk&apos;
</source>
        <translation>以下のファイルが見つかりません。
&apos;kavro.msk&apos;
</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>以下のファイルが異常です。
&apos;kavro.msk&apos;
</source>
        <translation>以下のファイルが異常です。
&apos;kavro.msk&apos;
</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>コースの追加に失敗しました。</source>
        <translation>コースの追加に失敗しました。</translation>
    </message>
    <message>
        <location filename="../gfx/Graphics.cpp" line="+54"/>
        <source>ビデオメモリが足りません。</source>
        <translation>ビデオメモリが足りません。</translation>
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
        <translation>メモリが不足しています。</translation>
    </message>
    <message>
        <location filename="../base/RecordFolder.cpp" line="+20"/>
        <source>正しいﾌｫﾙﾀﾞを指定して下さい</source>
        <translation>正しいﾌｫﾙﾀﾞを指定して下さい</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>指定したﾌｫﾙﾀﾞには保存できません。
書き込み可能なﾌｫﾙﾀﾞを指定して下さい。</source>
        <translation>指定したﾌｫﾙﾀﾞには保存できません。
書き込み可能なﾌｫﾙﾀﾞを指定して下さい。</translation>
    </message>
    <message>
        <location filename="../screens/Results.cpp" line="+27"/>
        <source>リプレイファイルが保存できませんでした。</source>
        <translation>リプレイファイルが保存できませんでした。</translation>
    </message>
</context>
<context>
    <name>RecordFolder</name>
    <message>
        <location filename="../base/RecordFolder.cpp" line="-8"/>
        <source>記録ﾃﾞｰﾀの保存ﾌｫﾙﾀﾞ</source>
        <translation>記録ﾃﾞｰﾀの保存ﾌｫﾙﾀﾞ</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>記録ﾃﾞｰﾀを保存するﾌｫﾙﾀﾞ：</source>
        <translation>記録ﾃﾞｰﾀを保存するﾌｫﾙﾀﾞ：</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>※このﾌｫﾙﾀﾞにはﾀｲﾑ・ﾘﾌﾟﾚｲﾃﾞｰﾀが保存されます。</source>
        <translation>※このﾌｫﾙﾀﾞにはﾀｲﾑ・ﾘﾌﾟﾚｲﾃﾞｰﾀが保存されます。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>保存しない</source>
        <translation>保存しない</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>ｹﾞｰﾑの記録ﾃﾞｰﾀを保存する既存のﾌｫﾙﾀﾞを選択して下さい。</source>
        <translation>ｹﾞｰﾑの記録ﾃﾞｰﾀを保存する既存のﾌｫﾙﾀﾞを選択して下さい。</translation>
    </message>
</context>
<context>
    <name>TilePalette</name>
    <message>
        <location filename="../tools/kavro-edit/ui/TilePalette.cpp" line="+27"/>
        <source>tile %1 (%2)</source>
        <translation>タイル %1 (%2)</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>wall</source>
        <translation>壁</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>road</source>
        <translation>道</translation>
    </message>
</context>
<context>
    <name>Validation</name>
    <message>
        <location filename="../tools/kavro-edit/model/Validation.cpp" line="+241"/>
        <source>%1 has no direction</source>
        <translation>%1に向きがありません</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 is an empty rectangle</source>
        <translation>%1の範囲が空です</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 does not lie on the road</source>
        <translation>%1が道の上にありません</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>down</source>
        <translation>下</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>up</source>
        <translation>上</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>right</source>
        <translation>右</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>left</source>
        <translation>左</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 or %2</source>
        <translation>%1または%2</translation>
    </message>
    <message>
        <location line="+36"/>
        <source>the map has no tiles</source>
        <translation>マップにタイルがありません</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>the start tile is not on the road</source>
        <translation>スタートのタイルが道の上にありません</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>the start tile lies outside the map</source>
        <translation>スタートのタイルがマップの外にあります</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>the car&apos;s box on the start tile touches a wall</source>
        <translation>スタートのタイルで車の範囲が壁に触れています</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>the road reaches the map&apos;s edge</source>
        <translation>道がマップの端まで続いています</translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+11"/>
        <location line="+93"/>
        <source>the start gate</source>
        <translation>スタートゲート</translation>
    </message>
    <message>
        <location line="-102"/>
        <source>the check gate is the start gate</source>
        <translation>チェックゲートがスタートゲートと同じです</translation>
    </message>
    <message>
        <location line="+4"/>
        <location line="+6"/>
        <location line="+92"/>
        <source>the check gate</source>
        <translation>チェックゲート</translation>
    </message>
    <message>
        <location line="-89"/>
        <source>%1 does not reach from wall to wall</source>
        <translation>%1が壁から壁まで届いていません</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>the start does not lie before the start gate</source>
        <translation>スタートがスタートゲートの手前にありません</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>the way round the lap does not pass the check gate in its direction</source>
        <translation>周回の道筋がチェックゲートをその向きに通りません</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>the way round the lap does not come back through the start gate in its direction</source>
        <translation>周回の道筋がスタートゲートをその向きに通って戻りません</translation>
    </message>
    <message>
        <location line="+40"/>
        <source>a wall shape holds the car</source>
        <translation>車が抜け出せない壁の形があります</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>the automatic driver finds no way round the lap</source>
        <translation>自動ドライバーが周回の道筋を見つけられません</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>%1&apos;s direction is %2, but the laps cross it going %3</source>
        <translation>%1の向きは%2ですが、周回は%3向きに通過します</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>the automatic driver does not finish three laps (%1 done)</source>
        <translation>自動ドライバーが 3 周を完走できません (%1 周)</translation>
    </message>
</context>
</TS>

<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>AtomicFile</name>
    <message>
        <source>already exists</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>is a symbolic link</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>is not a regular file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>couldn’t keep its owner and group: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>couldn’t keep its permissions: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>changed on disk</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>couldn’t keep its extended attributes: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BackgroundChooser</name>
    <message>
        <source>Background</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>White</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Colour…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Background colour</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Found %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>None yet</source>
        <extracomment>Beside Auto while no image shows which colour it finds.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The colour that counts as empty</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>couldn’t crop the image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>already written in this run</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>already exists; use --overwrite to replace it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>couldn’t write: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>trimlet: The output folder “%1” does not exist or is no folder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trims the empty margins off images.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trim the images at PATH without opening the window.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>How far from empty a pixel must be to count as artwork, 0 to 100 (default 25).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Write each trimmed image over its source.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Report what would be trimmed; write nothing.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replace files already at the new names (never symbolic links); without it they are left alone.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Report each image as one JSON object per line instead of the text lines.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Image files and folders of images.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The tolerance must be a number from 0 to 100, not “%1”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--in-place and --output cannot be used together.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No PATH given: name the images or folders to trim.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2; %3 not written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Run “trimlet --help” for the options.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--%1 only works with --trim.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>trimlet: There is no display to show the window on; “trimlet --trim PATH...” trims without one.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>changed on disk; left as it is</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>can’t be moved to the trash: %1; left as it is</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>With --in-place: keep each source in the trash before replacing it; a source that can&apos;t be kept is left as it is.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--trash only works with --in-place.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exit status:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Every image was trimmed and written, or needed no trim.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Report bugs at %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep N pixels around the artwork on every side, as far as the image reaches (default 0).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>What counts as empty besides transparency: white, auto (the colour the corners agree on) or a colour as #RRGGBB (default white).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Crop JPEG files without coding them again, so no kept pixel changes; their left and top edges then stay on the file’s 8- or 16-pixel grid.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The margin must be a whole number of pixels, 0 or more, not “%1”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The background must be white, auto or a colour as #RRGGBB, not “%1”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>trimlet: The list of paths “%1” can’t be read: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The command line was not understood, or its output folder or list is unusable.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Also trim the paths listed in FILE, one a line; a FILE of - is standard input.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>With --files-from: the names in the list end with a NUL byte, not a new line, as find -print0 writes them.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trim the images in the folders inside each folder too, at every depth; links to folders found there are not followed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>-0 only works with --files-from.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>trimlet: Couldn’t write to standard output: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>Skipped %n files that are this command’s own outputs (NAME%1 beside NAME).</source>
        <translation>
            <numerusform>Skipped %n file that is this command’s own output (NAME%1 beside NAME).</numerusform>
            <numerusform>Skipped %n files that are this command’s own outputs (NAME%1 beside NAME).</numerusform>
        </translation>
    </message>
    <message>
        <source>Standard output’s reader went away, as a pipe’s reader that has read enough does; the run stopped.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Count specks as background when finding the artwork: groups of artwork pixels at most N pixels wide and high, 1 to 8, with no other artwork within N pixels. The pixels are not changed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The speck size must be a whole number of pixels from 1 to 8, not “%1”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no artwork; left as it is</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>would remove %1 %; left as it is</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A file was skipped, a write failed, an image was left as it is by --max-remove, or no image was found.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Leave an image as it is when its trim would remove more than P % of its area, or when it has no artwork; the run then ends with status 1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The removal limit must be a whole number from 0 to 100, not “%1”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add N pixels of background on every side of what is kept, past the image’s edges where needed, after the margin; N% is a share of its longer side. Transparent for an image with alpha, else the colour of --background.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The pad must be a whole number of pixels, 0 or more, or a percentage from 0% to 100%, not “%1”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>After the trim, the margin and the pad, grow the canvas (never shrink it) to the aspect ratio W:H, the image centred, filled as --pad fills; 1:1 makes a square.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The shape must be two whole numbers above 0 as W:H, such as 1:1 or 4:5, not “%1”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--pad and --lossless cannot be used together: coded blocks cannot be padded.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--pad-to and --lossless cannot be used together: coded blocks cannot be padded.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cut every image of one size to one rectangle, the union of what each would keep, so that a set&apos;s results line up; each file is read twice.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, %2, %3 in %4 s</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n trimmed</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n unchanged</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n failed</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>%1 of %2 files, %3 elapsed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, about %1 left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>written, but its times can’t be kept: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>trimlet: Standard input can’t be read: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Write the trimmed images into the existing folder DIR instead of next to their sources; a DIR of - is standard output, for the one PATH - (which implies it).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>What a trimmed image&apos;s name adds to its source&apos;s (default -cropped); a folder&apos;s files named so beside their source are left out.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The suffix must be a part of a file name, not empty and without a /, not “%1”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Give each file written its source’s modification time, so that an image trimmed in place keeps its own.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Decode and encode at most N images at once, and no image on more than N threads (default: one per core).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The number of jobs must be a whole number, 1 or more, not “%1”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show no progress and no summary on the terminal; each image’s line and the errors stay.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name the file written at the end of each trimmed image’s line.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--suffix and --in-place cannot be used together: --in-place keeps the name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>- reads one image from standard input and comes alone, without other PATHs or --files-from; --output - needs it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>- writes the trimmed image to standard output, not with --in-place or --output DIR.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Environment:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The memory budget of the window and of --trim, in megabytes: the decoded images and what their encoders need. Unset, the window’s is a quarter of the machine’s memory, at most 2 GiB, and --trim’s half of the memory available when it starts, never less than the window’s.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ControlsPanel</name>
    <message>
        <source>Trim tolerance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Margin</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> px</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ignore specks</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 px</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CropModel</name>
    <message>
        <source>Couldn’t write to “%1”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No supported images found.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>“%1” changed on disk and was reloaded.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>“%1” changed on disk and couldn’t be opened again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing to save.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n files couldn’t be opened.</source>
        <translation>
            <numerusform>%n file couldn’t be opened.</numerusform>
            <numerusform>%n files couldn’t be opened.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>“%1” has %n frames and they can’t all be written, so it was not saved.</source>
        <translation>
            <numerusform>“%1” has %n frame and it can’t be written, so it was not saved.</numerusform>
            <numerusform>“%1” has %n frames and they can’t all be written, so it was not saved.</numerusform>
        </translation>
    </message>
    <message>
        <source>“%1” can’t be moved to the trash. Replace it without a way back?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restored “%1”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The original of “%1” is no longer in the trash.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>“%1” changed since it was saved, so its original stays in the trash.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Couldn’t restore “%1”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>“%1” can’t be saved: .%2 isn’t a format that can be written. End the name in one of %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>“%1” already exists. Choose it again to replace it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saved “%1” (encoded again as %2; JPEG quality can only be kept in a JPEG).</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n files were already in the queue.</source>
        <translation>
            <numerusform>%n file was already in the queue.</numerusform>
            <numerusform>%n files were already in the queue.</numerusform>
        </translation>
    </message>
    <message>
        <source>Trims away %1 % of the image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No artwork found</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>Saved %n images</source>
        <translation>
            <numerusform>Saved %n image</numerusform>
            <numerusform>Saved %n images</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n had nothing to trim</source>
        <translation>
            <numerusform>%n had nothing to trim</numerusform>
            <numerusform>%n had nothing to trim</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n looked wrong and were left for you to check</source>
        <translation>
            <numerusform>%n looked wrong and was left for you to check</numerusform>
            <numerusform>%n looked wrong and were left for you to check</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n changed on disk and were reloaded</source>
        <translation>
            <numerusform>%n changed on disk and was reloaded</numerusform>
            <numerusform>%n changed on disk and were reloaded</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n couldn’t be saved</source>
        <translation>
            <numerusform>%n couldn’t be saved</numerusform>
            <numerusform>%n couldn’t be saved</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>cancelled with %n left as they were</source>
        <translation>
            <numerusform>cancelled with %n left as it was</numerusform>
            <numerusform>cancelled with %n left as they were</numerusform>
        </translation>
    </message>
    <message>
        <source>nothing in it counts as artwork</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>its %n frames can’t all be written, so it was not saved</source>
        <translation>
            <numerusform>its %n frame can’t be written, so it was not saved</numerusform>
            <numerusform>its %n frames can’t all be written, so it was not saved</numerusform>
        </translation>
    </message>
    <message>
        <source>changed on disk and couldn’t be opened again</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n names were taken already</source>
        <translation>
            <numerusform>%n name was taken already</numerusform>
            <numerusform>%n names were taken already</numerusform>
        </translation>
    </message>
    <message>
        <source>a file of that name already exists</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>Put back %n originals</source>
        <translation>
            <numerusform>Put back %n original</numerusform>
            <numerusform>Put back %n originals</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n couldn’t be put back</source>
        <translation>
            <numerusform>%n couldn’t be put back</numerusform>
            <numerusform>%n couldn’t be put back</numerusform>
        </translation>
    </message>
    <message>
        <source>the original is no longer in the trash</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>changed since it was saved, so its original stays in the trash</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DropZone</name>
    <message>
        <source>Transparent and white edges get trimmed to the artwork. Drop several images — or a folder — to queue them up.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose Images…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Drop images here</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FileDialogs</name>
    <message>
        <source>Images</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Where should the new files go?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next to each image, its copy is named after it with “%1” added; in a folder, it keeps the image’s own name. No file that is there already is replaced.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next to each image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Into a folder…</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HeaderView</name>
    <message>
        <source>%1×%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, trimmed to %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>, %n frames</source>
        <translation>
            <numerusform>, %n frame</numerusform>
            <numerusform>, %n frames</numerusform>
        </translation>
    </message>
    <message>
        <source>can’t keep JPEG quality: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>, shared by %n images</source>
        <translation>
            <numerusform>, shared by %n image</numerusform>
            <numerusform>, shared by %n images</numerusform>
        </translation>
    </message>
    <message>
        <source>can’t pad: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ImageFile</name>
    <message>
        <source>no such file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unreadable: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>damaged or incomplete image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>larger than the decode limit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not an image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>couldn’t encode the image: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the encoder failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the image has %1 frames and they can’t all be written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it holds %1 images and only the first can be written again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the WebP encoder failed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not a JPEG file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the area is not inside the image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not enough memory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the image was already cropped</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ImagePreview</name>
    <message>
        <source>Preview</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, %2, trimmed to %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, %2, nothing to trim</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, %2, %3</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Trimlet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trimlet Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check for Updates…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About Trimlet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trimlet %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trims the empty margins off images.

Free software under the GNU General Public License, version 3 or later.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close Window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 — Trimlet</source>
        <extracomment>%1 is the file name of the image shown.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MoreAppsMenu</name>
    <message>
        <source>%1 — %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;More Apps</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>OpeningView</name>
    <message>
        <source>Opening…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Opening “%1”…</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PadChooser</name>
    <message>
        <source>Pad</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shape</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Background added on every side of what is kept, past the image’s edges where needed: transparent for an image with alpha, else the background colour.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>px</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pad unit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Original</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Square</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Custom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The canvas grows (never shrinks) to this aspect, what is kept centred on it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Custom shape</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>W:H</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QCommandLineParser</name>
    <message>
        <source>Usage: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Displays help on commandline options.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Displays version information.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QueueDrawer</name>
    <message>
        <source>Queue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n saved of %1</source>
        <extracomment>The queue&apos;s counter: how many of all its images are saved.</extracomment>
        <translation>
            <numerusform>%n saved of %1</numerusform>
            <numerusform>%n saved of %1</numerusform>
        </translation>
    </message>
    <message>
        <source>Show All</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QueueGrid</name>
    <message>
        <source>All Images</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QueueListModel</name>
    <message>
        <source>%1, saved</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saved</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not saved</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SaveJob</name>
    <message>
        <source>couldn’t crop the image</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StatusLine</name>
    <message>
        <source>Opening…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Opening %1 of %2…</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>All %n images saved.</source>
        <translation>
            <numerusform>%n image saved.</numerusform>
            <numerusform>All %n images saved.</numerusform>
        </translation>
    </message>
    <message>
        <source>Saved %1 — next image ready.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saved %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saving…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saving %1 of %2…</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StatusRow</name>
    <message>
        <source>Opening progress</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2</source>
        <extracomment>A file&apos;s name, and why it couldn&apos;t be opened.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>and %n more</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Files that couldn’t be opened</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hide Files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show Files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saving progress</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TiffWriter</name>
    <message>
        <source>page %1 couldn’t be copied</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file no longer holds the %1 pages it was read with</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>page %1 uses old-style JPEG compression, which can’t be copied</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the pages after the first couldn’t be read again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>libtiff couldn’t write the image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>page %1 holds images of its own, which can’t be copied</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Trash</name>
    <message>
        <source>the trash folder on its volume is not the user’s own</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>there is no trash on its volume</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TrimPlan</name>
    <message>
        <source>the file’s coded blocks weren’t read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the padded image would be more than %1 pixels wide or high</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the image’s pixels weren’t read</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UpdateDialog</name>
    <message>
        <source>Open Download Page</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Software Update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Checking for updates</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Release notes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Checking for updates…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A new version of Trimlet is available.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trimlet %1 is available — you have %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trimlet is up to date.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You have Trimlet %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trimlet could not check for updates.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Updater</name>
    <message>
        <source>The update address is not a secure (https) address.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The update server could not be reached. Check your network connection.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The update server answered with an error (HTTP %1).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The update information could not be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The update information is larger than it may be.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The update server did not answer in time.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The update server sent Trimlet to an address it does not trust.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WebLinks</name>
    <message>
        <source>Couldn’t open a web browser for “%1”.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WindowActions</name>
    <message>
        <source>Open…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Over Original</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save as New…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Folder…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Undo Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next Image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Previous Image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove the selected image (Delete)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep JPEG Quality</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Actual Pixels</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fitted View</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Left Edge</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Top Edge</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Right Edge</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bottom Edge</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save All Over Originals</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show all images (Ctrl+G)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save All as &amp;New…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Undo Save All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Same Crop for All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Off while Pad or Shape is set: a JPEG cut in its coded blocks cannot be padded.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Crop every image of one size to one rectangle that holds the artwork of them all</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>

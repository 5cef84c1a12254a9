/* The stock Linux program's payload placeholder: 64 zero bytes in a read-only
   section .payload (image/PayloadSection.h) that starts a loadable segment of
   its own on a page boundary above .bss, the highest of the program. The
   stamp (ElfStamp.cpp) moves the section to the end of the file and grows it
   and its segment to the payload; nothing lies above, so the segment can
   grow without overlapping anything. Given to ld with -T: INSERT keeps the
   default script and adds this to it. */
SECTIONS
{
    . = ALIGN(CONSTANT(MAXPAGESIZE));
    .payload (READONLY) :
    {
        sq_payload_area = .;
        QUAD(0); QUAD(0); QUAD(0); QUAD(0); QUAD(0); QUAD(0); QUAD(0); QUAD(0);
    }
}
INSERT AFTER .bss;

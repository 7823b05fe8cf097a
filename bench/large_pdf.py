#!/usr/bin/python3
"""Writes a large PDF for the memory benchmark: PAGES pages, each with a line of text naming a
person and an uncompressible grey image of about MIB_PER_PAGE MiB.

    /usr/bin/python3 bench/large_pdf.py OUT.pdf [PAGES] [MIB_PER_PAGE]
"""
import os
import sys


def main():
    out, pages = sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 64
    mib = float(sys.argv[3]) if len(sys.argv) > 3 else 16
    side = int((mib * 1024 * 1024) ** 0.5)
    offsets = []
    with open(out, "wb") as f:
        f.write(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")

        def obj(num, body, stream=None):
            offsets.append((num, f.tell()))
            f.write(f"{num} 0 obj\n".encode())
            if stream is None:
                f.write(body.encode() + b"\nendobj\n")
            else:
                f.write(body.encode() + b"\nstream\n")
                f.write(stream)
                f.write(b"\nendstream\nendobj\n")

        font = 3
        kids = []
        num = 4
        for p in range(pages):
            page, content, image = num, num + 1, num + 2
            num += 3
            kids.append(page)
            text = (f"q 256 0 0 256 72 200 cm /Im0 Do Q "
                    f"BT /F1 12 Tf 72 720 Td (Page {p + 1}: signed by Maria Silva, "
                    f"maria.silva@example.com) Tj ET").encode()
            obj(page, f"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
                      f"/Resources << /Font << /F1 {font} 0 R >> /XObject << /Im0 {image} 0 R >> >> "
                      f"/Contents {content} 0 R >>")
            obj(content, f"<< /Length {len(text)} >>", text)
            data = os.urandom(side * side)
            obj(image, f"<< /Type /XObject /Subtype /Image /Width {side} /Height {side} "
                       f"/ColorSpace /DeviceGray /BitsPerComponent 8 /Length {len(data)} >>", data)
        obj(1, "<< /Type /Catalog /Pages 2 0 R >>")
        obj(2, f"<< /Type /Pages /Count {pages} /Kids [{' '.join(f'{k} 0 R' for k in kids)}] >>")
        obj(font, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
        xref = f.tell()
        offsets.sort()
        f.write(f"xref\n0 {num}\n0000000000 65535 f \n".encode())
        for _, off in offsets:
            f.write(f"{off:010d} 00000 n \n".encode())
        f.write(f"trailer\n<< /Size {num} /Root 1 0 R >>\nstartxref\n{xref}\n%%EOF\n".encode())


if __name__ == "__main__":
    main()

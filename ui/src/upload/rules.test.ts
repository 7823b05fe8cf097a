import { describe, expect, it } from 'vitest';
import { acceptsChooser, acceptsDrop, chooserFileType, pathFileType, usesFileInput } from './rules';

describe('upload file-type rules', () => {
  it.each([
    // name, type by path, accepted on drop, type by chooser, accepted by chooser
    ['/home/a/contract.pdf', 'pdf', true, 'pdf', true],
    ['/home/a/Report.PDF', 'pdf', true, 'pdf', true],
    ['/home/a/lease.DocX', 'docx', true, 'docx', true],
    ['/home/a/old.doc', 'doc', false, 'doc', false],
    ['/home/a/scan.png', 'png', false, 'png', false],
    ['/home/a/v1.2/notes.txt', 'txt', false, 'txt', false],
    ['README', 'readme', false, 'readme', false],
    ['/home/a/trailing.', 'pdf', true, '', false],
    ['archive.tar.PDF', 'pdf', true, 'pdf', true],
  ])('%s', (name, byPath, drop, byChooser, chooser) => {
    expect(pathFileType(name)).toBe(byPath);
    expect(acceptsDrop(pathFileType(name))).toBe(drop);
    expect(chooserFileType(name)).toBe(byChooser);
    expect(acceptsChooser(chooserFileType(name))).toBe(chooser);
  });

  it.each([
    // inner width, transport has paths, uses the web file input
    [1280, true, false],
    [769, true, false],
    [768, true, true],
    [390, true, true],
    [1280, false, true],
  ])('width %i with paths %s uses the file input: %s', (width, paths, expected) => {
    expect(usesFileInput(width, paths)).toBe(expected);
  });
});

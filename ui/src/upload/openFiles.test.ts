import { describe, expect, it } from 'vitest';
import { storeOpenedFiles } from './openFiles';

// A store that fails for paths containing "broken" and names each stored path by its order.
function fakeStore() {
  const stored: string[] = [];
  const store = (path: string) => {
    if (path.includes('broken')) return Promise.reject(`Cannot read ${path}`);
    stored.push(path);
    return Promise.resolve(`id-${stored.length}`);
  };
  return { stored, store };
}

describe('storeOpenedFiles', () => {
  it.each([
    // paths, stored in order, first opened, failures, refused
    [['/a/one.pdf', '/a/two.DOCX'], ['/a/one.pdf', '/a/two.DOCX'], ['id-1', 'pdf'], [], 0],
    [['/a/notes.txt', '/a/lease.docx'], ['/a/lease.docx'], ['id-1', 'docx'], [], 1],
    [
      ['/a/broken.pdf', '/a/good.pdf'],
      ['/a/good.pdf'],
      ['id-1', 'pdf'],
      ['Cannot read /a/broken.pdf'],
      0,
    ],
    [['/a/broken.pdf', '/a/scan.png'], [], null, ['Cannot read /a/broken.pdf'], 1],
    [['/a/old.doc'], [], null, [], 1],
    [[], [], null, [], 0],
  ] as const)('%j', async (paths, storedPaths, first, failures, refused) => {
    const { stored, store } = fakeStore();
    const result = await storeOpenedFiles([...paths], store);
    expect(stored).toEqual(storedPaths);
    expect(result.first).toEqual(first && { id: first[0], fileType: first[1] });
    expect(result.failures).toEqual(failures);
    expect(result.refused).toBe(refused);
  });
});

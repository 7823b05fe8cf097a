import { describe, expect, it } from 'vitest';
import type { PageModel } from '../api/types';
import { createI18n } from '../i18n';
import { isPartSection, partLabel } from './parts';

const page = (part: string | null | undefined): PageModel => ({
  page: 0,
  pageCount: 1,
  width: 0,
  height: 0,
  hasTextLayer: true,
  text: '',
  offsets: [],
  boxes: [],
  part,
});

describe('parts of a document outside its pages', () => {
  it('are named as a person reads them, with their number where there are several', async () => {
    const i18n = await createI18n();
    await i18n.changeLanguage('en');
    const t = i18n.t.bind(i18n);
    const cases: [string, number | null, string][] = [
      ['footnote', 3, 'Footnote 3'],
      ['header', 1, 'Header 1'],
      ['properties', null, 'Document properties'],
      ['bookmarks', null, 'Bookmarks'],
      ['body', null, 'Body'],
      ['somethingNew', 2, 'somethingNew'],
    ];
    for (const [part, number, label] of cases) expect(partLabel(t, part, number)).toBe(label);
  });

  it('are listed rather than drawn, except the body of a DOCX', () => {
    expect(isPartSection(page('metadata'))).toBe(true);
    expect(isPartSection(page('comment'))).toBe(true);
    expect(isPartSection(page('body'))).toBe(false);
    expect(isPartSection(page(null))).toBe(false);
    expect(isPartSection(page(undefined))).toBe(false);
  });
});

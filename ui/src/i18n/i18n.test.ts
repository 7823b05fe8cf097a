import { afterEach, describe, expect, it, vi } from 'vitest';
import { createI18n, LANGUAGE_STORAGE_KEY, languageSelectValue } from './index';
import { en } from './locales/en';
import { es } from './locales/es';
import { pt } from './locales/pt';

function keysOf(table: object, prefix = ''): string[] {
  return Object.entries(table).flatMap(([k, v]) =>
    typeof v === 'string' ? [`${prefix}${k}`] : keysOf(v as object, `${prefix}${k}.`),
  );
}

function setNavigatorLanguages(languages: string[]) {
  vi.spyOn(navigator, 'languages', 'get').mockReturnValue(languages);
  vi.spyOn(navigator, 'language', 'get').mockReturnValue(languages[0] ?? '');
}

afterEach(() => {
  localStorage.clear();
  vi.restoreAllMocks();
});

describe('translation tables', () => {
  it('hold the same keys in every language, none of them empty', () => {
    const reference = keysOf(en).sort();
    // A dropped key would go unnoticed by the comparison below if dropped from all three.
    expect(reference).toHaveLength(278);
    for (const table of [es, pt]) {
      expect(keysOf(table).sort()).toEqual(reference);
    }
    for (const table of [en, es, pt]) {
      for (const key of reference) {
        const value = key
          .split('.')
          .reduce<unknown>((t, k) => (t as Record<string, unknown>)[k], table);
        expect(value, key).not.toBe('');
      }
    }
  });

  it('keep placeholders of the English text in every translation', () => {
    const lookup = (table: object, key: string) =>
      key.split('.').reduce<unknown>((t, k) => (t as Record<string, unknown>)[k], table) as string;
    for (const key of keysOf(en)) {
      const placeholders = (s: string) => (s.match(/\{\{\w+\}\}/g) ?? []).sort();
      for (const table of [es, pt]) {
        expect(placeholders(lookup(table, key)), key).toEqual(placeholders(lookup(en, key)));
      }
    }
  });
});

describe('language choice', () => {
  const cases = [
    // stored, navigator languages, expected language, drop-down value, a text it shows
    { stored: 'es-MX', nav: ['en-US'], language: 'es-MX', select: 'es', upload: 'Subir' },
    { stored: 'fr', nav: ['pt-BR'], language: 'fr', select: 'fr', upload: 'Upload' },
    { stored: null, nav: ['pt-BR', 'en'], language: 'pt-BR', select: 'pt', upload: 'Enviar' },
    { stored: null, nav: ['de-DE', 'es'], language: 'de-DE', select: 'de', upload: 'Upload' },
    { stored: 'en', nav: ['es'], language: 'en', select: 'en', upload: 'Upload' },
  ];
  it.each(cases)('stored $stored with $nav picks $language', async (c) => {
    if (c.stored) localStorage.setItem(LANGUAGE_STORAGE_KEY, c.stored);
    setNavigatorLanguages(c.nav);
    const i18n = await createI18n();
    expect(i18n.language).toBe(c.language);
    expect(languageSelectValue(i18n.language)).toBe(c.select);
    expect(i18n.t('nav.upload')).toBe(c.upload);
    expect(localStorage.getItem(LANGUAGE_STORAGE_KEY)).toBe(c.language);
  });

  it('switching the language stores the new choice', async () => {
    setNavigatorLanguages(['en']);
    const i18n = await createI18n();
    await i18n.changeLanguage('pt');
    expect(i18n.t('nav.entities')).toBe('Dados Sensíveis');
    expect(localStorage.getItem(LANGUAGE_STORAGE_KEY)).toBe('pt');
  });

  it('drop-down value is English without a language', () => {
    expect(languageSelectValue(undefined)).toBe('en');
    expect(languageSelectValue('')).toBe('en');
  });
});

describe('lookup, interpolation and plurals', () => {
  it.each([
    // language, count, expected page line
    ['en', 1, '1 page | 3 PII detected'],
    ['en', 0, '0 pages | 3 PII detected'],
    ['en', 2, '2 pages | 3 PII detected'],
    ['pt', 0, '0 página | Dados pessoais detectados: 3'],
    ['pt', 1, '1 página | Dados pessoais detectados: 3'],
    ['pt', 2, '2 páginas | Dados pessoais detectados: 3'],
    ['pt-BR', 0, '0 página | Dados pessoais detectados: 3'],
    ['es', 0, '0 páginas | Datos personales detectados: 3'],
    ['es', 1, '1 página | Datos personales detectados: 3'],
  ])('%s with count %i', async (language, count, expected) => {
    localStorage.setItem(LANGUAGE_STORAGE_KEY, language);
    const i18n = await createI18n();
    expect(i18n.t('viewer.pageInfo', { count, piiCount: 3 })).toBe(expected);
  });

  it('falls back from the full tag to the base language, then English, then the key', async () => {
    localStorage.setItem(LANGUAGE_STORAGE_KEY, 'pt-PT');
    const i18n = await createI18n();
    i18n.addResource('en', 'translation', 'extra.onlyEnglish', 'only in English');
    expect(i18n.t('toast.exportComplete')).toBe('Exportação Concluída');
    expect(i18n.t('extra.onlyEnglish')).toBe('only in English');
    expect(i18n.t('pii.Unknown')).toBe('pii.Unknown');
    expect(i18n.t('dashboard.neverWritten', 'A default text')).toBe('A default text');
  });

  it('inserts values without escaping them', async () => {
    localStorage.setItem(LANGUAGE_STORAGE_KEY, 'en');
    const i18n = await createI18n();
    expect(i18n.t('entities.showing', { shown: '<b>', total: 'a&b' })).toBe(
      'Showing <b> of a&b entities',
    );
  });
});

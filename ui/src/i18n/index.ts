import i18next, { type i18n as I18n } from 'i18next';
import LanguageDetector from 'i18next-browser-languagedetector';
import { initReactI18next } from 'react-i18next';
import { en } from './locales/en';
import { es } from './locales/es';
import { pt } from './locales/pt';

export const LANGUAGE_STORAGE_KEY = 'veldra-language';

export const LANGUAGE_OPTIONS = [
  { code: 'en', label: 'English' },
  { code: 'es', label: 'Español' },
  { code: 'pt', label: 'Português' },
] as const;

export const resources = {
  en: { translation: en },
  es: { translation: es },
  pt: { translation: pt },
};

// Builds a fresh translation instance. The stored choice wins, then the web view's own
// languages in order; whichever comes first becomes the interface language as it is (even one
// without texts, which then reads English) and is written back to local storage.
export async function createI18n(): Promise<I18n> {
  const instance = i18next.createInstance();
  await instance
    .use(LanguageDetector)
    .use(initReactI18next)
    .init({
      resources,
      fallbackLng: 'en',
      interpolation: { escapeValue: false },
      returnNull: false,
      detection: {
        order: ['localStorage', 'navigator'],
        lookupLocalStorage: LANGUAGE_STORAGE_KEY,
        caches: ['localStorage'],
      },
    });
  return instance;
}

// The drop-down shows the base language; a language we have no texts for matches no option.
export function languageSelectValue(language: string | undefined): string {
  return language ? language.slice(0, 2) : 'en';
}

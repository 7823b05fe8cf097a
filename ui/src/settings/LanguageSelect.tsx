import { useTranslation } from 'react-i18next';
import { LANGUAGE_OPTIONS, languageSelectValue } from '../i18n';

export function LanguageSelect() {
  const { t, i18n } = useTranslation();
  return (
    <select
      className="select"
      aria-label={t('settings.language')}
      data-testid="language-select"
      value={languageSelectValue(i18n.language)}
      // The detector's cache writes the new code under "veldra-language".
      onChange={(e) => void i18n.changeLanguage(e.target.value)}
    >
      {LANGUAGE_OPTIONS.map((o) => (
        <option key={o.code} value={o.code}>
          {o.label}
        </option>
      ))}
    </select>
  );
}

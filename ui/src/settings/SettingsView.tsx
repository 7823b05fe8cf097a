import { useId, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { resetAppData } from '../api/commands';
import { errorText } from '../api/errors';
import {
  readJurisdiction,
  readRedactionStyle,
  readSensitivity,
  type RedactionStyle,
  writeJurisdiction,
  writeRedactionStyle,
  writeSensitivity,
} from '../shared/preferences';
import { LanguageSelect } from './LanguageSelect';
import { ModelPanel } from './ModelPanel';

const JURISDICTIONS = [
  ['global', 'settings.jurisdictionGlobal'],
  ['us', 'settings.jurisdictionUS'],
  ['eu', 'settings.jurisdictionEU'],
  ['br', 'settings.jurisdictionBR'],
  ['de', 'settings.jurisdictionDE'],
] as const;

// Jurisdiction and sensitivity are stored as they change and reach the next scan: the
// jurisdiction chooses the pattern packs, the sensitivity the lowest confidence kept (0 keeps
// every finding, 100 only checked identifiers), so the slider has more detections at its left.
export function SettingsView({ onDataCleared }: { onDataCleared: () => void }) {
  const { t } = useTranslation();
  const [jurisdiction, setJurisdictionState] = useState(readJurisdiction);
  const [sensitivity, setSensitivityState] = useState(readSensitivity);
  const setJurisdiction = (code: string) => {
    writeJurisdiction(code);
    setJurisdictionState(code);
  };
  const setSensitivity = (value: number) => {
    writeSensitivity(value);
    setSensitivityState(value);
  };
  const [style, setStyle] = useState(readRedactionStyle);
  const [clearing, setClearing] = useState(false);
  const [clearError, setClearError] = useState<string | null>(null);
  const sensitivityLabel = useId();

  const chooseStyle = (next: RedactionStyle) => {
    writeRedactionStyle(next);
    setStyle(next);
  };

  const clearAll = async () => {
    if (!window.confirm(t('settings.clearAllConfirm'))) return;
    setClearing(true);
    setClearError(null);
    try {
      await resetAppData();
      onDataCleared();
    } catch (e) {
      setClearError(errorText(t, e));
      setClearing(false);
    }
  };

  return (
    <div className="view-scroll">
      <div className="column column-narrow settings" data-testid="settings-view">
        <h1 className="view-title">{t('settings.title')}</h1>

        <section>
          <h2 className="section-heading">{t('settings.language')}</h2>
          <LanguageSelect />
        </section>

        <section>
          <h2 className="section-heading">{t('settings.detection')}</h2>
          <div className="card">
            <label className="field">
              <span className="field-label">{t('settings.jurisdiction')}</span>
              <select
                className="select"
                data-testid="jurisdiction-select"
                value={jurisdiction}
                onChange={(e) => setJurisdiction(e.target.value)}
              >
                {JURISDICTIONS.map(([value, key]) => (
                  <option key={value} value={value}>
                    {t(key)}
                  </option>
                ))}
              </select>
            </label>
            <label className="field">
              <span className="field-label" id={sensitivityLabel} data-testid="sensitivity-label">
                {t('settings.sensitivity', { value: sensitivity })}
              </span>
              <input
                type="range"
                min={0}
                max={100}
                step={1}
                value={sensitivity}
                data-testid="sensitivity"
                aria-labelledby={sensitivityLabel}
                onChange={(e) => setSensitivity(Number(e.target.value))}
              />
              <span className="range-ends">
                <span>{t('settings.moreDetections')}</span>
                <span>{t('settings.fewerDetections')}</span>
              </span>
            </label>
            <label className="field">
              <span className="field-label">{t('settings.redactionStyle')}</span>
              <select
                className="select"
                data-testid="redaction-style"
                value={style}
                onChange={(e) => chooseStyle(e.target.value as RedactionStyle)}
              >
                <option value="black_bar">{t('settings.redactionBlackBar')}</option>
                <option value="text_replace">{t('settings.redactionTextReplace')}</option>
              </select>
              <span className="field-hint" data-testid="redaction-style-desc">
                {style === 'text_replace'
                  ? t('settings.redactionTextReplaceDesc')
                  : t('settings.redactionBlackBarDesc')}
              </span>
            </label>
          </div>
        </section>

        <section>
          <h2 className="section-heading">{t('settings.aiDetection')}</h2>
          <ModelPanel />
        </section>

        <section>
          <h2 className="section-heading">{t('settings.dataRetention')}</h2>
          <div className="card">
            <p className="card-text">{t('settings.dataRetentionDesc')}</p>
            <button
              type="button"
              className="button button-danger"
              data-testid="clear-all"
              disabled={clearing}
              onClick={clearAll}
            >
              {t('settings.clearAll')}
            </button>
            {clearError && <div className="error-box">{clearError}</div>}
          </div>
        </section>
      </div>
    </div>
  );
}

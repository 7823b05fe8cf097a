import { useTranslation } from 'react-i18next';
import { REVIEW_KEYS } from './keyboard';

// The overlay "?" opens: every key of the review and what it does.
export function KeysHelp({ onClose }: { onClose: () => void }) {
  const { t } = useTranslation();
  return (
    <div className="keys-help-backdrop" onClick={onClose}>
      <div
        className="keys-help"
        role="dialog"
        aria-label={t('keys.title')}
        data-testid="keys-help"
        onClick={(e) => e.stopPropagation()}
      >
        <h3 className="export-dialog-title">{t('keys.title')}</h3>
        <dl className="keys-help-list">
          {REVIEW_KEYS.map((k) => (
            <div key={k.help} className="keys-help-row">
              <dt>
                {k.keys.map((key) => (
                  <kbd key={key}>{key}</kbd>
                ))}
              </dt>
              <dd>{t(k.help)}</dd>
            </div>
          ))}
        </dl>
        <button type="button" className="button" onClick={onClose}>
          {t('keys.close')}
        </button>
      </div>
    </div>
  );
}

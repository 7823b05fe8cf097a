import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { ExportMode } from '../api/types';
import { readRedactionStyle, writeRedactionStyle } from '../shared/preferences';

export interface ExportChoice {
  mode: ExportMode;
  flatten: boolean;
  searchable: boolean;
}

// The choices of an export: for a PDF the kind of copy (its text kept, or its pages turned
// into images) and whether the words read from scanned pages go back in as invisible text, and
// for every document how removed text shows. The style starts at the one
// last used (the setting).
export function ExportDialog({
  fileType,
  onExport,
  onCancel,
}: {
  fileType: string;
  onExport: (choice: ExportChoice) => void;
  onCancel: () => void;
}) {
  const { t } = useTranslation();
  const [flatten, setFlatten] = useState(false);
  const [searchable, setSearchable] = useState(false);
  const [mode, setMode] = useState<ExportMode>(
    readRedactionStyle() === 'text_replace' ? 'text_replace' : 'black_bar',
  );
  const option = (
    name: string,
    value: string,
    checked: boolean,
    onChange: () => void,
    label: string,
  ) => (
    <label className="export-option">
      <input
        type="radio"
        name={name}
        value={value}
        data-testid={`export-${value}`}
        checked={checked}
        onChange={onChange}
      />
      {label}
    </label>
  );
  return (
    <div
      className="export-dialog"
      role="dialog"
      aria-modal="true"
      aria-label={t('exportDialog.title')}
      data-testid="export-dialog"
      onKeyDown={(e) => {
        if (e.key === 'Escape') onCancel();
      }}
    >
      <h3 className="export-dialog-title">{t('exportDialog.title')}</h3>
      {fileType !== 'docx' && (
        <fieldset className="export-group">
          <legend>{t('exportDialog.format')}</legend>
          {option(
            'format',
            'text-kept',
            !flatten,
            () => setFlatten(false),
            t('exportDialog.textKept'),
          )}
          {option(
            'format',
            'flattened',
            flatten,
            () => setFlatten(true),
            t('exportDialog.flattened'),
          )}
          <label className="export-option">
            <input
              type="checkbox"
              data-testid="export-searchable"
              checked={searchable && !flatten}
              disabled={flatten}
              onChange={(e) => setSearchable(e.target.checked)}
            />
            {t('exportDialog.searchable')}
          </label>
        </fieldset>
      )}
      <fieldset className="export-group">
        <legend>{t('settings.redactionStyle')}</legend>
        {option(
          'style',
          'black_bar',
          mode === 'black_bar',
          () => setMode('black_bar'),
          t('settings.redactionBlackBar'),
        )}
        {option(
          'style',
          'text_replace',
          mode === 'text_replace',
          () => setMode('text_replace'),
          t('settings.redactionTextReplace'),
        )}
      </fieldset>
      <div className="sidebar-buttons">
        <button type="button" className="button" data-testid="export-cancel" onClick={onCancel}>
          {t('exportDialog.cancel')}
        </button>
        <button
          type="button"
          className="button button-blue"
          data-testid="export-confirm"
          autoFocus
          onClick={() => {
            writeRedactionStyle(mode);
            onExport({ mode, flatten, searchable: searchable && !flatten });
          }}
        >
          {t('exportDialog.export')}
        </button>
      </div>
    </div>
  );
}

import { render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { Placeholder } from './Placeholder';

describe('Placeholder', () => {
  it('names the launcher', () => {
    render(<Placeholder />);
    expect(screen.getByTestId('placeholder-title').textContent).toBe('Tovren Launcher');
  });
});

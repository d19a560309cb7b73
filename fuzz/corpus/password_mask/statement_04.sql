ALTER ROLE u PASSWORD -- c
  $$x$$;
-- A sentence for the user is raised with SQLSTATE P0001 and shown as written. The writer stamp's
-- complaint about its own set-up is a fault of the schema, not a sentence for the user: it says
-- so with internal_error.
create or replace function velmora_private.stamp_writer() returns trigger
language plpgsql
as $$
begin
  if velmora_private.is_client_statement() then
    if tg_nargs <> 1 or not (to_jsonb(new) ? tg_argv[0]) then
      raise exception 'stamp_writer on % needs the name of one of its columns', tg_table_name
        using errcode = 'XX000';
    end if;
    new := jsonb_populate_record(new, jsonb_build_object(tg_argv[0], auth.uid()));
  end if;
  return new;
end $$;
